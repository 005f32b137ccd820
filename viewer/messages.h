#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/table_edit.h"
#include "viewer/edit_session.h"

// The texts of the window's message boxes that are made from a header or a failure:
// single-byte texts, in which nothing of a path is lost (TextFromUtf8Escaping).
namespace quindle {

// "Cutseq.bin", a line feed and the 8 header characters. Characters that would not show appear
// escaped as cutseq prints them: "\0", "\t", "\n", "\r", and "\xHH" for the other controls,
// DEL and the five bytes that Windows-1252 leaves unassigned; a backslash appears as "\\".
std::string HeaderMessage(std::string_view header);

// The message for a failure that ends the start-up: what could not be done, a blank line, and
// the failure, which names the file once.
std::string StartUpFailureMessage(const CutSceneFileFailure& failure);

// The message for an export that could not be made: the file and the reason.
std::string ExportFailureMessage(const IoFailure& failure);

// Editing's messages: what could not be done or what happened, a blank line, and why.
std::string EditNotStartedMessage(const IoFailure& failure);
std::string EditRefusedMessage(const EditFailure& failure);
std::string ActorNotAddedMessage(int number, const ActorAddRefusal& refusal);
// After a record moved, because it no longer fit or, where ownCopy, as the copy the user chose:
// where it lies now, which cut-scenes moved with it, and which others changed because they read
// bytes that changed (the record offset in the offset table).
std::string RecordMovedMessage(int number, const EditOutcome& outcome, bool ownCopy);
std::string SaveFailureMessage(const SaveFailure& failure);
std::string ScratchFileMessage(const IoFailure& failure);
// The start-up's message where other windows hold every scratch file of the folder.
std::string ScratchFilesHeldMessage(const std::filesystem::path& first);

// The question for an edit of cut-scene number whose bytes others read (plan.shared), in place
// or, where plan.moves, at a new place.
std::string SharingQuestion(int number, const EditPlan& plan);

// The question before Save replaces file, which another program changed since it was opened or
// last saved.
std::string ChangedOnDiskQuestion(const std::filesystem::path& file);

// The question before the window closes with unsaved changes to file: the changes, one a line
// (at most texts::kListedChanges of them, the others counted), as "cutseq diff" names them.
std::string CloseQuestion(const std::filesystem::path& file,
                          const std::vector<std::string>& changes);

}  // namespace quindle
