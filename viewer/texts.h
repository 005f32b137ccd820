#pragma once

#include <cstddef>
#include <string_view>

#include "view/texts.h"

// Every text of the window: its captions, the open dialog's filters and the message boxes' titles
// and texts, and (from view/texts.h) the rows and captions that selections make, which the
// command-line tool shows too. Single-byte texts (Windows-1252), as they cross to a front end.
namespace quindle::texts {

// The window and its frames; the frames' captions never change.
inline constexpr std::string_view kWindowCaption = "Cutseq editor";
inline constexpr std::string_view kFrame1Caption = "CutScene Information";
inline constexpr std::string_view kFrame2Caption = "Frame2";
inline constexpr std::string_view kSaveOrvane5Caption = "Save As Orvane5";

// The labels before anything is selected.
inline constexpr std::string_view kInitialNumItems = "0 items";
inline constexpr std::string_view kInitialNumFrames = "0 frames";
inline constexpr std::string_view kInitialSoundTrack = "SoundTrack 0";
inline constexpr std::string_view kInitialNumMeshes = "0 meshes";
inline constexpr std::string_view kInitialFrameOffset = "FrameOffset 0";

// The open dialog's filters: pairs of description and pattern, separated by '|'.
inline constexpr std::string_view kTableFilter =
    "Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin";
inline constexpr std::string_view kExportFilter = "Orvane5 Cutscenes|cutseq.bin";

// Message boxes: the program's title, and that of the object-ID loader's messages.
inline constexpr std::string_view kProgramTitle = "Quindle";
inline constexpr std::string_view kObjectIdErrorTitle = "Mirefold error";

// The header message names this file, also for a package, then a line feed and the header.
inline constexpr std::string_view kHeaderMessageFile = "Cutseq.bin";

// The first line of each failure's message; a blank line and the failure's description follow.
inline constexpr std::string_view kUnpackFailed = "The package cannot be unpacked.";
inline constexpr std::string_view kScratchFileFailed =
    "The unpacked table cannot be written to its scratch file.";
// Why, where every scratch file of the folder is taken.
inline constexpr std::string_view kScratchFilesHeld =
    "other Quindle windows hold it and each of the others beside it";
inline constexpr std::string_view kTableOpenFailed = "The cut-scene table cannot be opened.";
inline constexpr std::string_view kTableReadFailed = "The cut-scene table cannot be read.";
inline constexpr std::string_view kExportFailed = "The table was not saved.";
// Where the system cannot make the window at all; the system's reason follows.
inline constexpr std::string_view kWindowFailed = "The window cannot be created.";

// Editing. The title's mark of unsaved changes, before the window's caption: "*Cutseq editor".
inline constexpr std::string_view kUnsavedMark = "*";

// The edit forms' titles, numbers following as NumberText gives them: "Cut-scene 3", "Cut-scene
// 3, actor 1" (actors counted from 1, as cut-scenes are and as cutseq's lines count them).
inline constexpr std::string_view kCutSceneFormTitle = "Cut-scene";
inline constexpr std::string_view kActorFormTitle = ", actor";
// Their fields' captions, '&' before the access key.
inline constexpr std::string_view kFrameCountField = "&Frame count";
inline constexpr std::string_view kSoundTrackField = "&Sound track";
inline constexpr std::string_view kValue0Field = "values[&0]";
inline constexpr std::string_view kValue1Field = "values[&1]";
inline constexpr std::string_view kValue2Field = "values[&2]";
inline constexpr std::string_view kValue4Field = "values[&4]";
inline constexpr std::string_view kObjectField = "&Object";
inline constexpr std::string_view kMeshCountField = "&Mesh count";
inline constexpr std::string_view kFrameOffsetField = "F&rame offset";
// An object as the object field offers it: its row, then its slot ("Beekeeper (slot 8)", "None
// (slot -1)"); an unnamed slot as "(slot 7)"; a slot outside -1..500 as the list shows it.
inline constexpr std::string_view kSlotBefore = "(slot ";
inline constexpr std::string_view kSlotAfter = ")";

// The buttons of the editing questions.
inline constexpr std::string_view kChangeTogetherButton = "Change &Together";
inline constexpr std::string_view kOwnCopyButton = "&Own Copy";
inline constexpr std::string_view kCancelButton = "Cancel";
inline constexpr std::string_view kSaveButton = "&Save";
inline constexpr std::string_view kDiscardButton = "&Discard";
inline constexpr std::string_view kGoBackButton = "&Go Back";
inline constexpr std::string_view kReplaceButton = "&Replace";

// What the question before a save says of a file that another program changed meanwhile.
inline constexpr std::string_view kChangedOnDisk = "changed on disk since it was opened";

// The save dialog's filters, the kind of the file being edited first.
inline constexpr std::string_view kSaveTableFilter =
    "Orvane5 CutScene Data|cutseq.bin|Orvane4 CutScene Data|cutseq.pak";
inline constexpr std::string_view kSavePackageFilter = kTableFilter;

// The first lines of editing's messages; what follows says why, or what happened.
inline constexpr std::string_view kEditNotStarted = "The table cannot be edited.";
inline constexpr std::string_view kEditRefused = "The change was not made.";
inline constexpr std::string_view kActorNotAdded = "No actor was added.";
inline constexpr std::string_view kRecordMoved = "The record moved.";
inline constexpr std::string_view kScratchFileNotUpdated =
    "The package was saved, but its scratch file was not updated.";

// The most changes that the question before closing lists; the others are counted.
inline constexpr std::size_t kListedChanges = 20;

}  // namespace quindle::texts
