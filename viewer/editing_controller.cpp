/*
 * Carries out the window's edit commands: it decides which apply to the selection, asks the user
 * what it must, and changes or saves the table through an EditSession. The session is made by the
 * first command that needs it; until then table() reads the opened file. An edit makes a changed
 * copy of a record, from a form or directly, and hands it to Edit, which plans, asks, applies and
 * has the change shown. Run turns away what CommandApplies does not allow, and the methods it
 * calls rely on that.
 */
#include "viewer/editing_controller.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "view/view.h"
#include "viewer/edit_forms.h"
#include "viewer/messages.h"
#include "viewer/texts.h"

namespace quindle {

EditingController::EditingController(FrontEnd& frontEnd, EditingFrontEnd& editing,
                                     CutSceneFile& file, std::filesystem::path path,
                                     std::optional<FileStamp> opened, GameVersion gameVersion,
                                     const ObjectIdTables& objectNames, ShowChanged showChanged)
    : frontEnd_(frontEnd),
      editing_(editing),
      file_(file),
      path_(std::move(path)),
      opened_(opened),
      gameVersion_(gameVersion),
      objectNames_(objectNames),
      showChanged_(std::move(showChanged)) {}

EditingController::~EditingController() = default;

// Where the table lives changes when StartEditing makes the session, so callers take their
// reference to a record after that call, not before.
const CutSceneTable& EditingController::table() const {
  return session_ != nullptr ? session_->editor().table() : file_.table;
}

bool EditingController::CommandApplies(EditCommand command, const Selection& selection) const {
  const bool cutScene = selection.cutScene.has_value();
  const bool actor = cutScene && selection.actor.has_value();
  switch (command) {
    case EditCommand::EditCutScene:
    case EditCommand::AddActor:
      return cutScene;
    case EditCommand::EditActor:
    case EditCommand::RemoveActor:
      return actor;
    case EditCommand::MoveActorUp:
      return actor && *selection.actor > 0;
    case EditCommand::MoveActorDown:
      // With 3 actors, index 1 gives 2 < 3 and may move down; index 2 gives 3 < 3 and may not.
      return actor &&
             *selection.actor + 1 < table().record(*selection.cutScene).actorEntries.size();
    case EditCommand::Undo:
      return session_ != nullptr && session_->editor().CanUndo();
    case EditCommand::Redo:
      return session_ != nullptr && session_->editor().CanRedo();
    case EditCommand::Save:
      return HasUnsavedChanges();
    case EditCommand::SaveAs:
      return true;
  }
  return false;
}

void EditingController::Run(EditCommand command, const Selection& selection) {
  // This test makes the dereferences below valid, and it keeps Undo and Redo from running without
  // a session.
  if (!CommandApplies(command, selection)) return;
  switch (command) {
    case EditCommand::EditCutScene:
      EditCutScene(*selection.cutScene, selection.actor);
      break;
    case EditCommand::EditActor:
      EditActor(*selection.cutScene, *selection.actor);
      break;
    case EditCommand::AddActor:
      AddActor(*selection.cutScene, selection.actor);
      break;
    case EditCommand::RemoveActor:
      RemoveActor(*selection.cutScene, *selection.actor);
      break;
    case EditCommand::MoveActorUp:
    case EditCommand::MoveActorDown:
      MoveActor(*selection.cutScene, *selection.actor, command == EditCommand::MoveActorUp);
      break;
    case EditCommand::Undo:
    case EditCommand::Redo:
      UndoOrRedo(command == EditCommand::Undo, selection);
      break;
    case EditCommand::Save:
      Save();
      break;
    case EditCommand::SaveAs:
      SaveAs();
      break;
  }
}

bool EditingController::StartEditing() {
  if (session_ != nullptr) return true;
  auto session =
      EditSession::Start(file_, file_.kind.isPackage ? path_ : std::filesystem::path(), opened_);
  if (!session) {
    frontEnd_.ShowMessage(EditNotStartedMessage(session.error()), texts::kProgramTitle);
    return false;
  }
  session_ = std::make_unique<EditSession>(std::move(session).value());
  // The editing holds all that the window needs of the table file from now on, and a save must
  // be able to replace it (or, for a package, its scratch file), which Windows refuses for a file
  // that is open: the window lets it go.
  file_.data.reset();
  return true;
}

void EditingController::EditCutScene(int number, std::optional<std::size_t> actor) {
  if (!StartEditing()) return;
  // The same unchanged record makes the form and reads its texts, as RecordFromCutSceneForm tells
  // untouched fields by comparing with it.
  const CutSceneRecord& record = table().record(number);
  const std::optional<std::vector<std::string>> texts =
      editing_.ShowForm(CutSceneForm(record, number));
  if (!texts) return;
  if (const std::optional<CutSceneRecord> edited = RecordFromCutSceneForm(record, *texts)) {
    Edit(number, *edited, actor);
  }
}

void EditingController::EditActor(int number, std::size_t actor) {
  if (!StartEditing()) return;
  const CutSceneRecord& record = table().record(number);
  const std::optional<std::vector<std::string>> texts =
      editing_.ShowForm(ActorForm(record, number, actor, gameVersion_, objectNames_));
  if (!texts) return;
  if (const std::optional<CutSceneRecord> edited =
          RecordFromActorForm(record, actor, *texts, gameVersion_, objectNames_)) {
    Edit(number, *edited, actor);
  }
}

void EditingController::AddActor(int number, std::optional<std::size_t> after) {
  if (!StartEditing()) return;
  const CutSceneRecord& record = table().record(number);
  // After a selected actor 2 the new one gets index 3; with none selected it goes to the end,
  // index 4 where there are 4.
  const std::size_t index = after ? *after + 1 : record.actorEntries.size();
  auto added = WithActorAdded(record, index);
  if (!added) {
    frontEnd_.ShowMessage(ActorNotAddedMessage(number, added.error()), texts::kProgramTitle);
    return;
  }
  Edit(number, added.value(), index);
}

void EditingController::RemoveActor(int number, std::size_t actor) {
  if (!StartEditing()) return;
  const CutSceneRecord removed = WithActorRemoved(table().record(number), actor);
  // The actor that takes its place stays selected, or the one before where it was the last.
  std::optional<std::size_t> next;
  // With 3 actors, removing index 2 leaves 2 and selects min(2, 1) = 1; removing index 0 keeps 0
  // selected. The empty case is tested first because size() - 1 would wrap round there.
  if (!removed.actorEntries.empty()) next = std::min(actor, removed.actorEntries.size() - 1);
  Edit(number, removed, next);
}

void EditingController::MoveActor(int number, std::size_t actor, bool up) {
  if (!StartEditing()) return;
  // A swap is named by the lower of its two places: moving actor 3 up and moving actor 2 down both
  // pass 2. The selection follows the moved actor. For up, actor must be above 0, or the
  // subtraction wraps.
  const std::size_t first = up ? actor - 1 : actor;
  Edit(number, WithActorsSwapped(table().record(number), first), up ? actor - 1 : actor + 1);
}

// The form, add, remove and move commands end here, with a session already started. Planning comes
// first, so that a refusal or the question about sharing is shown before anything changes; Cancel
// therefore has nothing to take back.
void EditingController::Edit(int number, const CutSceneRecord& record,
                             std::optional<std::size_t> selectedActor) {
  TableEditor& editor = session_->editor();
  const EditPlan plan = editor.Plan(number, record);
  if (!plan.changes) return;
  if (const std::optional<EditFailure> refusal = plan.Refusal()) {
    frontEnd_.ShowMessage(EditRefusedMessage(*refusal), texts::kProgramTitle);
    return;
  }
  SharedEdit sharing = SharedEdit::Together;
  if (plan.Asks()) {
    switch (editing_.AskHowToShare(SharingQuestion(number, plan), texts::kProgramTitle)) {
      case SharingAnswer::Together:
        break;
      case SharingAnswer::OwnCopy:
        sharing = SharedEdit::OwnCopy;
        break;
      case SharingAnswer::Cancel:
        return;
    }
  }
  const auto outcome = editor.Apply(number, record, sharing);
  if (!outcome) {
    frontEnd_.ShowMessage(EditRefusedMessage(outcome.error()), texts::kProgramTitle);
    return;
  }
  showChanged_(number, selectedActor);
  // A move that the question did not foretell, or that changed more than it said, is told.
  const bool asked = plan.Asks();
  // A move that was asked about and changed nothing else stays silent; the same move without a
  // question is told, and so is one that also changed others.
  if (outcome->moved && (!asked || !outcome->alsoChanged.empty())) {
    frontEnd_.ShowMessage(
        RecordMovedMessage(number, *outcome, sharing == SharedEdit::OwnCopy && asked),
        texts::kProgramTitle);
  }
}

void EditingController::UndoOrRedo(bool undo, const Selection& selection) {
  TableEditor& editor = session_->editor();
  const std::optional<int> number = undo ? editor.Undo() : editor.Redo();
  if (!number) return;
  // The cut-scene that changes shows, with the actor selected that was, where it still is.
  const bool sameCutScene = selection.cutScene == *number;
  showChanged_(*number, sameCutScene ? selection.actor : std::nullopt);
}

bool EditingController::SaveTo(const std::filesystem::path& path, bool asPackage) {
  auto saved = session_->SaveTo(path, asPackage);
  if (!saved) {
    frontEnd_.ShowMessage(SaveFailureMessage(saved.error()), texts::kProgramTitle);
    return false;
  }
  // A scratch file that could not be written is told, but the result stays true, as the save
  // itself succeeded.
  if (const auto& scratch = saved.value().scratchFileFailure) {
    frontEnd_.ShowMessage(ScratchFileMessage(*scratch), texts::kProgramTitle);
  }
  return true;
}

bool EditingController::Save() {
  // Declining counts as not saved, which makes MayClose refuse to close.
  if (session_->FileChangedOnDisk() &&
      !editing_.AskToReplace(ChangedOnDiskQuestion(session_->file()), texts::kProgramTitle)) {
    return false;
  }
  return SaveTo(session_->file(), session_->savesPackage());
}

void EditingController::SaveAs() {
  // Saving under a chosen name needs the session even with no edit made, for the table's bytes and
  // for the file it suggests.
  if (!StartEditing()) return;
  const std::optional<std::filesystem::path> path = editing_.AskForSaveFile(
      session_->savesPackage() ? texts::kSavePackageFilter : texts::kSaveTableFilter,
      session_->file());
  if (!path || path->empty()) return;
  // The kind follows the chosen path, so a package may be saved as a plain table and the reverse.
  // SaveTo has already shown any failure, so its result is not needed.
  SaveTo(*path, TableKindOf(*path).isPackage);
}

bool EditingController::MayClose() {
  if (!HasUnsavedChanges()) return true;
  switch (editing_.AskToSaveChanges(CloseQuestion(session_->file(), UnsavedChangeLines()),
                                    texts::kProgramTitle)) {
    case CloseAnswer::Save:
      // Closing is allowed only if the save went through; after a failed or declined one the edits
      // are still there.
      return Save();
    case CloseAnswer::Discard:
      return true;
    case CloseAnswer::GoBack:
      break;
  }
  return false;
}

std::vector<std::string> EditingController::UnsavedChangeLines() const {
  std::vector<std::string> lines;
  const auto changes = session_->UnsavedChanges();
  // If the comparison fails, the question is still asked, just without its list of changes.
  if (!changes) return lines;
  const ObjectRowOf rowOf = [this](std::int16_t slot) {
    return ActorRow(slot, gameVersion_, &objectNames_);
  };
  for (const TableDifference& difference : changes.value()) {
    lines.push_back(TextFromUtf8Escaping(DescribeTableDifference(difference, {rowOf, rowOf})));
  }
  return lines;
}

void EditingController::ShowState(const Selection& selection) {
  const bool unsaved = HasUnsavedChanges();
  // The caption is set just when the mark changes; the commands are gone through on each call,
  // since the selection alone can change which apply.
  if (unsaved != titleMarked_) {
    titleMarked_ = unsaved;
    frontEnd_.SetCaption(Control::Quindle_Frm,
                         (unsaved ? std::string(texts::kUnsavedMark) : std::string()) +
                             std::string(texts::kWindowCaption));
  }
  for (const EditCommandEntry& entry : kEditCommands) {
    editing_.EnableCommand(entry.command, CommandApplies(entry.command, selection));
  }
}

}  // namespace quindle
