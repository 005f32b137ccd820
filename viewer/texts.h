#pragma once

#include <string_view>

// Every text of the window: its captions, the rows and captions that selections make, the open
// dialog's filters and the message boxes' titles and texts. Single-byte texts (Windows-1252), as
// they cross to a front end. The command-line tool shows the same rows and captions.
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

// Rows and captions of a selection; numbers follow as NumberText gives them (" 7", "-7").
inline constexpr std::string_view kEmptyRow = "Empty";                // a cut-scene with no actors
inline constexpr std::string_view kCutSceneRow = "CutScene";          // "CutScene 7"
inline constexpr std::string_view kNoObjectRow = "None";              // an actor of object slot -1
inline constexpr std::string_view kUnknownSlotRow = "Unknown slot";   // "Unknown slot 900"
inline constexpr std::string_view kItemsUnit = " items";              // " 3 items"
inline constexpr std::string_view kFramesUnit = " frames";            // " 120 frames"
inline constexpr std::string_view kSoundTrackWord = "SoundTrack";     // "SoundTrack 12"
inline constexpr std::string_view kFrameOffsetWord = " FrameOffset";  // " FrameOffset 250"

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
inline constexpr std::string_view kTableOpenFailed = "The cut-scene table cannot be opened.";
inline constexpr std::string_view kTableReadFailed = "The cut-scene table cannot be read.";
inline constexpr std::string_view kExportFailed = "The table was not saved.";
// Where the system cannot make the window at all; the system's reason follows.
inline constexpr std::string_view kWindowFailed = "The window cannot be created.";

}  // namespace quindle::texts
