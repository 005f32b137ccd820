/*
 * Builds the single-byte texts of the window's boxes from headers, failures, edit plans and edit
 * outcomes. The failure messages join a fixed headline and a described reason in FailureMessage,
 * while the questions are put together sentence by sentence from what the plan or the list of
 * changes holds. The functions keep no state and show nothing themselves: each returns its text to
 * the caller.
 */
#include "viewer/messages.h"

#include <algorithm>

#include "common/text.h"
#include "viewer/texts.h"

namespace quindle {
namespace {

// The headline goes in as it stands, so it must already be in the box's encoding; only the
// description is converted from UTF-8.
std::string FailureMessage(std::string_view headline, const std::string& description) {
  return std::string(headline) + "\n\n" + TextFromUtf8Escaping(description);
}

// std::visit needs an overload for each alternative of CutSceneFileFailure, so a new kind of
// failure does not compile until it has a headline here.
struct HeadlineOf {
  std::string_view operator()(const IoFailure&) const { return texts::kTableOpenFailed; }
  std::string_view operator()(const PakFailure&) const { return texts::kUnpackFailed; }
  std::string_view operator()(const ScratchFileFailure&) const { return texts::kScratchFileFailed; }
  std::string_view operator()(const TableReadFailure&) const { return texts::kTableReadFailed; }
};

}  // namespace

// The escapes give every byte a mark that any face can draw.
std::string HeaderMessage(std::string_view header) {
  return std::string(texts::kHeaderMessageFile) + "\n" +
         TextFromUtf8Escaping(VisibleTextKeepingQuotes(header));
}

std::string StartUpFailureMessage(const CutSceneFileFailure& failure) {
  return FailureMessage(std::visit(HeadlineOf{}, failure), DescribeCutSceneFileFailure(failure));
}

std::string ScratchFilesHeldMessage(const std::filesystem::path& first) {
  return FailureMessage(texts::kScratchFileFailed, "cannot write " + PathText(first) + ": " +
                                                       std::string(texts::kScratchFilesHeld));
}

std::string ExportFailureMessage(const IoFailure& failure) {
  return FailureMessage(texts::kExportFailed, DescribeIoFailure(failure));
}

namespace {

std::string CutSceneName(int number, bool startsSentence) {
  return std::string(startsSentence ? "Cut-scene " : "cut-scene ") + std::to_string(number);
}

// "Cut-scenes 4 and 7", for a sentence's start.
std::string CutScenesStartingSentence(const std::vector<int>& numbers) {
  std::string text = DescribeSharers(Sharers{numbers, false, {}});
  // Relies on the description beginning with a lower-case "cut-scene", so numbers must not be
  // empty; both callers test that first.
  text[0] = 'C';
  return text;
}

}  // namespace

std::string EditNotStartedMessage(const IoFailure& failure) {
  return FailureMessage(texts::kEditNotStarted, DescribeIoFailure(failure));
}

std::string EditRefusedMessage(const EditFailure& failure) {
  return FailureMessage(texts::kEditRefused, DescribeEditFailure(failure));
}

std::string ActorNotAddedMessage(int number, const ActorAddRefusal& refusal) {
  return FailureMessage(texts::kActorNotAdded,
                        CutSceneName(number, true) + ": " + DescribeActorAddRefusal(refusal) + ".");
}

std::string RecordMovedMessage(int number, const EditOutcome& outcome, bool ownCopy) {
  std::string text = CutSceneName(number, true) +
                     (ownCopy ? "'s copy of its own record lies at offset "
                              : "'s record no longer fits in its place: it now lies at offset ") +
                     std::to_string(outcome.recordOffset) + ", after everything else.";
  // Leaves out the edited cut-scene, which the first sentence already names: for number 4 and
  // cutScenesMoved of 4 and 7, only 7 remains.
  std::vector<int> along;
  for (int each : outcome.cutScenesMoved) {
    if (each != number) along.push_back(each);
  }
  if (!along.empty()) text += " " + CutScenesStartingSentence(along) + " moved with it.";
  if (!outcome.alsoChanged.empty()) {
    text += " " + CutScenesStartingSentence(outcome.alsoChanged) +
            " read bytes that changed with it (the record's offset in the offset table), and "
            "changed too.";
  }
  return FailureMessage(texts::kRecordMoved, text);
}

std::string SaveFailureMessage(const SaveFailure& failure) {
  return FailureMessage(texts::kExportFailed, DescribeSaveFailure(failure));
}

std::string ScratchFileMessage(const IoFailure& failure) {
  return FailureMessage(texts::kScratchFileNotUpdated, DescribeIoFailure(failure));
}

// The text says first whom the edit touches, then why an answer is refused, where the plan holds a
// refusal, and ends with the choice. The first part and the closing question both depend on
// plan.moves, so they must stay in step.
std::string SharingQuestion(int number, const EditPlan& plan) {
  const std::string name = CutSceneName(number, false);
  std::string text;
  if (plan.moves) {
    text = CutSceneName(number, true) +
           "'s record no longer fits in its place and moves after everything else.";
    if (!plan.movingAlong.empty()) {
      text += " " + CutScenesStartingSentence(plan.movingAlong) + " read the same record.";
    }
    // The others read its entry, which then points at the new place.
    Sharers others = plan.shared;
    // Works on a copy of plan.shared, since those moving along were named in the sentence before:
    // shared cut-scenes 4, 7 and 9 with 4 and 7 moving along leave 9. The other fields of Sharers
    // stay, and if nothing is left the sentence is dropped.
    std::erase_if(others.cutScenes, [&](int each) {
      return std::find(plan.movingAlong.begin(), plan.movingAlong.end(), each) !=
             plan.movingAlong.end();
    });
    if (!others.empty()) {
      text += " Moving it changes what " + DescribeSharers(others) + " read.";
    }
  } else {
    text = CutSceneName(number, true) +
           "'s record shares the bytes that this change touches with " +
           DescribeSharers(plan.shared) + ".";
  }
  if (plan.togetherRefusal) {
    text +=
        " Changing them together is refused: " + DescribeEditFailure(*plan.togetherRefusal) + ".";
  }
  // For OthersChange the sentence states the effect itself in place of the failure's description.
  if (plan.ownCopyRefusal) {
    text +=
        std::holds_alternative<OthersChange>(*plan.ownCopyRefusal)
            ? std::string(" A copy of its own would change them too, and is refused.")
            : " A copy of its own is refused: " + DescribeEditFailure(*plan.ownCopyRefusal) + ".";
  }
  // Here the record moves whichever way the user chooses, so the choice is only whether the others
  // go with it.
  if (plan.moves) {
    return text + "\n\nChange them together, moving them all to the new place, or give " + name +
           " the new place as a copy of its own?";
  }
  return text + "\n\nChange them together, or give " + name +
         " a copy of its own after everything else?";
}

std::string ChangedOnDiskQuestion(const std::filesystem::path& file) {
  return TextFromUtf8Escaping(PathText(file.filename())) + " " +
         std::string(texts::kChangedOnDisk) +
         ".\n\nReplace it with the table as the window shows it?";
}

// The lines of changes go in unconverted, so they must come in the box's encoding; only the file
// name is converted, and its folder is left out.
std::string CloseQuestion(const std::filesystem::path& file,
                          const std::vector<std::string>& changes) {
  std::string text = "Save the changes to " + TextFromUtf8Escaping(PathText(file.filename())) +
                     " before closing?\n";
  const std::size_t listed = std::min(changes.size(), texts::kListedChanges);
  for (std::size_t i = 0; i < listed; ++i) text += "\n" + changes[i];
  // If kListedChanges were 10, 12 changes would give ten lines and "... and 2 more"; exactly 10
  // would give no such line.
  if (changes.size() > listed) {
    text += "\n... and " + std::to_string(changes.size() - listed) + " more";
  }
  return text;
}

}  // namespace quindle
