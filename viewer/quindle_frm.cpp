#include "viewer/quindle_frm.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/text.h"
#include "settings/register_mod.h"
#include "view/view.h"
#include "viewer/edit_forms.h"
#include "viewer/messages.h"
#include "viewer/scratch_file.h"
#include "viewer/texts.h"

namespace quindle {

int ExitStatusOf(LoadOutcome outcome) { return outcome == LoadOutcome::Failed ? 1 : 0; }

Quindle_Frm::Quindle_Frm(RegistryApi& registry, FrontEnd& frontEnd,
                         std::filesystem::path programFolder)
    : registry_(registry), frontEnd_(frontEnd), programFolder_(std::move(programFolder)) {}

Quindle_Frm::~Quindle_Frm() = default;

LoadOutcome Quindle_Frm::Fail(const std::string& message) {
  table_.reset();
  scratchFile_.reset();
  frontEnd_.ShowMessage(message, texts::kProgramTitle);
  return LoadOutcome::Failed;
}

LoadOutcome Quindle_Frm::Form_Load(const std::optional<std::filesystem::path>& givenFile) {
  RegisterMod registerMod(registry_, [this](const std::string& text) {
    frontEnd_.ShowMessage(text, texts::kProgramTitle);
  });
  settings_ = LoadSettings(registerMod);

  auto objectNames = LoadObjectIDs(settings_.OrvaneObjIDFile, programFolder_);
  if (!objectNames) {
    frontEnd_.ShowMessage(ObjectIdMessage(objectNames.error().code), texts::kObjectIdErrorTitle);
    return LoadOutcome::Failed;
  }
  objectNames_ = std::move(objectNames).value();

  const std::optional<std::filesystem::path> chosen =
      givenFile ? givenFile : frontEnd_.AskForFile(texts::kTableFilter, {});
  if (!chosen || chosen->empty()) return LoadOutcome::Cancelled;

  // A typed name of no file is created empty and reads as an empty table. A package's table
  // goes to the scratch file, which is the table file from then on; failures about the table
  // still name the file the user chose.
  // Each window holds a scratch file of its own while it shows a package.
  tableFilePath_ = *chosen;
  if (TableKindOf(*chosen).isPackage) {
    auto claimed = ClaimScratchFile(programFolder_);
    if (!claimed) return Fail(ScratchFilesHeldMessage(claimed.error().first));
    scratchFile_.emplace(std::move(claimed).value());
  }
  auto opened = OpenCutSceneFile(*chosen, MissingFile::CreateEmpty, [this] {
    tableFilePath_ = scratchFile_->path();
    return tableFilePath_;
  });
  if (!opened) return Fail(StartUpFailureMessage(opened.error()));
  openedStamp_ = StampOf(*chosen);  // what a save finds changed, if another program writes it
  table_ = std::make_unique<CutSceneFile>(std::move(opened).value());
  gameVersion_ = table_->kind.gameVersion;
  if (table_->kind.isPackage) {
    frontEnd_.EnableAndShow(Control::SaveOrvane5);
    exportShown_ = true;
  }

  frontEnd_.ShowMessage(HeaderMessage(table_->table.header), texts::kProgramTitle);

  if (auto read = ReadCutSceneFileRecords(*table_); !read) {
    return Fail(StartUpFailureMessage(read.error()));
  }
  std::vector<std::string> rows;
  for (int number = 1; number <= table_->table.recordCount; ++number) {
    rows.push_back(CutSceneRow(table_->table, number));
  }
  frontEnd_.SetRows(Control::CutSceneList, rows);
  frontEnd_.ShowWindow();
  ShowEditState();
  return LoadOutcome::Shown;
}

void Quindle_Frm::Form_Unload() {
  table_.reset();
  scratchFile_.reset();  // the file stays, for another window to take
}

const CutSceneTable& Quindle_Frm::ShownTable() const {
  return session_ != nullptr ? session_->editor().table() : table_->table;
}

void Quindle_Frm::CutSceneList_Click(std::optional<int> row) {
  const bool listed = table_ != nullptr && row && *row >= 0 && *row < table_->table.recordCount;
  selectedCutScene_ = listed ? row : std::nullopt;
  if (!selectedCutScene_) {
    ShowEditState();
    return;
  }
  const CutSceneView view =
      ViewCutScene(ShownTable(), *selectedCutScene_ + 1, gameVersion_, objectNames_.get());

  frontEnd_.SetCaption(Control::NumItems, view.numItems);
  frontEnd_.SetCaption(Control::NumFrames, view.numFrames);
  frontEnd_.SetCaption(Control::SoundTrack, view.soundTrack);

  std::vector<std::string> actorRows;
  // The window always has names, so every actor has a row.
  for (const ActorView& actor : view.actors) actorRows.push_back(actor.row.value());
  frontEnd_.SetRows(Control::Actors, actorRows);
  selectedActor_.reset();
  ShowEditState();
}

void Quindle_Frm::Actors_Click(std::optional<int> row) {
  selectedActor_.reset();
  if (row && selectedCutScene_ && table_ != nullptr) {
    const std::size_t actors = ShownTable().record(*selectedCutScene_ + 1).actorEntries.size();
    if (*row >= 0 && static_cast<std::size_t>(*row) < actors) selectedActor_ = row;
  }
  if (selectedActor_) {
    const ActorView actor =
        ViewActor(ShownTable(), *selectedCutScene_ + 1, static_cast<std::size_t>(*selectedActor_),
                  gameVersion_, objectNames_.get());
    frontEnd_.SetCaption(Control::NumMeshes, actor.numMeshes);
    frontEnd_.SetCaption(Control::FrameOffset, actor.frameOffset);
  }
  ShowEditState();
}

void Quindle_Frm::SaveOrvane5_Click() {
  if (!exportShown_ || table_ == nullptr) return;
  // The table as the window shows it: as the scratch file holds it until the first edit.
  std::variant<Bytes, SparseBytes> table;
  if (session_ != nullptr) {
    auto built = session_->TableBytes();
    if (!built) {
      frontEnd_.ShowMessage(SaveFailureMessage(built.error()), texts::kProgramTitle);
      return;
    }
    table = std::move(built).value();
  } else {
    auto read = ReadWholeFile(*table_->data);
    if (!read) {
      frontEnd_.ShowMessage(ExportFailureMessage(read.error()), texts::kProgramTitle);
      return;
    }
    table = std::move(read).value();
  }

  const std::optional<std::filesystem::path> destination =
      frontEnd_.AskForFile(texts::kExportFilter, {});
  if (!destination || destination->empty()) return;

  const auto written = std::visit(
      [&](const auto& bytes) { return WriteFileAtomically(*destination, bytes); }, table);
  if (!written) {
    frontEnd_.ShowMessage(ExportFailureMessage(written.error()), texts::kProgramTitle);
  }
}

void Quindle_Frm::EditMenu_Click(EditCommand command) {
  if (editing_ == nullptr || table_ == nullptr) return;
  switch (command) {
    case EditCommand::EditCutScene:
      EditSelectedCutScene();
      break;
    case EditCommand::EditActor:
      EditSelectedActor();
      break;
    case EditCommand::AddActor:
      AddActor();
      break;
    case EditCommand::RemoveActor:
      RemoveActor();
      break;
    case EditCommand::MoveActorUp:
    case EditCommand::MoveActorDown:
      MoveActor(command == EditCommand::MoveActorUp);
      break;
    case EditCommand::Undo:
    case EditCommand::Redo:
      UndoOrRedo(command == EditCommand::Undo);
      break;
    case EditCommand::Save:
      Save();
      break;
    case EditCommand::SaveAs:
      SaveAs();
      break;
  }
  ShowEditState();
}

bool Quindle_Frm::StartEditing() {
  if (session_ != nullptr) return true;
  auto session = EditSession::Start(
      *table_, table_->kind.isPackage ? tableFilePath_ : std::filesystem::path(), openedStamp_);
  if (!session) {
    frontEnd_.ShowMessage(EditNotStartedMessage(session.error()), texts::kProgramTitle);
    return false;
  }
  session_ = std::make_unique<EditSession>(std::move(session).value());
  // The editing holds all that the window needs of the table file from now on, and a save must
  // be able to replace it (or, for a package, its scratch file), which Windows refuses for a file
  // that is open: the window lets it go.
  table_->data.reset();
  return true;
}

void Quindle_Frm::EditSelectedCutScene() {
  if (!selectedCutScene_ || !StartEditing()) return;
  const int number = *selectedCutScene_ + 1;
  const CutSceneRecord& record = ShownTable().record(number);
  const std::optional<std::vector<std::string>> texts =
      editing_->ShowForm(CutSceneForm(record, number));
  if (!texts) return;
  if (const std::optional<CutSceneRecord> edited = RecordFromCutSceneForm(record, *texts)) {
    const std::optional<std::size_t> actor =
        selectedActor_ ? std::optional<std::size_t>(*selectedActor_) : std::nullopt;
    Edit(number, *edited, actor);
  }
}

void Quindle_Frm::EditSelectedActor() {
  if (!selectedCutScene_ || !selectedActor_ || !StartEditing()) return;
  const int number = *selectedCutScene_ + 1;
  const auto index = static_cast<std::size_t>(*selectedActor_);
  const CutSceneRecord& record = ShownTable().record(number);
  const std::optional<std::vector<std::string>> texts =
      editing_->ShowForm(ActorForm(record, number, index, gameVersion_, *objectNames_));
  if (!texts) return;
  if (const std::optional<CutSceneRecord> edited =
          RecordFromActorForm(record, index, *texts, gameVersion_, *objectNames_)) {
    Edit(number, *edited, index);
  }
}

void Quindle_Frm::AddActor() {
  if (!selectedCutScene_ || !StartEditing()) return;
  const int number = *selectedCutScene_ + 1;
  const CutSceneRecord& record = ShownTable().record(number);
  const std::size_t index =
      selectedActor_ ? static_cast<std::size_t>(*selectedActor_) + 1 : record.actorEntries.size();
  auto added = WithActorAdded(record, index);
  if (!added) {
    frontEnd_.ShowMessage(ActorNotAddedMessage(number, added.error()), texts::kProgramTitle);
    return;
  }
  Edit(number, added.value(), index);
}

void Quindle_Frm::RemoveActor() {
  if (!selectedCutScene_ || !selectedActor_ || !StartEditing()) return;
  const int number = *selectedCutScene_ + 1;
  const auto index = static_cast<std::size_t>(*selectedActor_);
  const CutSceneRecord removed = WithActorRemoved(ShownTable().record(number), index);
  // The actor that takes its place stays selected, or the one before where it was the last.
  std::optional<std::size_t> next;
  if (!removed.actorEntries.empty()) next = std::min(index, removed.actorEntries.size() - 1);
  Edit(number, removed, next);
}

void Quindle_Frm::MoveActor(bool up) {
  if (!selectedCutScene_ || !selectedActor_ || !StartEditing()) return;
  const int number = *selectedCutScene_ + 1;
  const auto index = static_cast<std::size_t>(*selectedActor_);
  const CutSceneRecord& record = ShownTable().record(number);
  if (up ? index == 0 : index + 1 >= record.actorEntries.size()) return;
  const std::size_t first = up ? index - 1 : index;
  Edit(number, WithActorsSwapped(record, first), up ? index - 1 : index + 1);
}

void Quindle_Frm::Edit(int number, const CutSceneRecord& record,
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
    switch (editing_->AskHowToShare(SharingQuestion(number, plan), texts::kProgramTitle)) {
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
  ShowEdited(number, selectedActor);
  // A move that the question did not foretell, or that changed more than it said, is told.
  const bool asked = plan.Asks();
  if (outcome->moved && (!asked || !outcome->alsoChanged.empty())) {
    frontEnd_.ShowMessage(
        RecordMovedMessage(number, *outcome, sharing == SharedEdit::OwnCopy && asked),
        texts::kProgramTitle);
  }
}

void Quindle_Frm::UndoOrRedo(bool undo) {
  if (session_ == nullptr) return;
  TableEditor& editor = session_->editor();
  const std::optional<int> number = undo ? editor.Undo() : editor.Redo();
  if (!number) return;
  // The cut-scene that changes shows, with the actor selected that was, where it still is.
  std::optional<std::size_t> actor;
  const std::size_t actors = ShownTable().record(*number).actorEntries.size();
  if (selectedActor_ && selectedCutScene_ == *number - 1 &&
      static_cast<std::size_t>(*selectedActor_) < actors) {
    actor = static_cast<std::size_t>(*selectedActor_);
  }
  ShowEdited(*number, actor);
}

bool Quindle_Frm::SaveTo(const std::filesystem::path& path, bool asPackage) {
  auto saved = session_->SaveTo(path, asPackage);
  if (!saved) {
    frontEnd_.ShowMessage(SaveFailureMessage(saved.error()), texts::kProgramTitle);
    return false;
  }
  if (const auto& scratch = saved.value().scratchFileFailure) {
    frontEnd_.ShowMessage(ScratchFileMessage(*scratch), texts::kProgramTitle);
  }
  return true;
}

bool Quindle_Frm::Save() {
  if (!StartEditing()) return false;
  if (!session_->HasUnsavedChanges()) return true;
  if (session_->FileChangedOnDisk() &&
      !editing_->AskToReplace(ChangedOnDiskQuestion(session_->file()), texts::kProgramTitle)) {
    return false;
  }
  return SaveTo(session_->file(), session_->savesPackage());
}

void Quindle_Frm::SaveAs() {
  if (!StartEditing()) return;
  const std::optional<std::filesystem::path> path = editing_->AskForSaveFile(
      session_->savesPackage() ? texts::kSavePackageFilter : texts::kSaveTableFilter,
      session_->file());
  if (!path || path->empty()) return;
  SaveTo(*path, TableKindOf(*path).isPackage);
}

bool Quindle_Frm::Form_QueryUnload() {
  if (editing_ == nullptr || !hasUnsavedChanges()) return true;
  switch (editing_->AskToSaveChanges(CloseQuestion(session_->file(), UnsavedChangeLines()),
                                     texts::kProgramTitle)) {
    case CloseAnswer::Save: {
      const bool saved = Save();
      ShowEditState();
      return saved;
    }
    case CloseAnswer::Discard:
      return true;
    case CloseAnswer::GoBack:
      break;
  }
  return false;
}

std::vector<std::string> Quindle_Frm::UnsavedChangeLines() const {
  std::vector<std::string> lines;
  const auto changes = session_->UnsavedChanges();
  if (!changes) return lines;
  const ObjectRowOf rowOf = [this](std::int16_t slot) {
    return ActorRow(slot, gameVersion_, objectNames_.get());
  };
  for (const TableDifference& difference : changes.value()) {
    lines.push_back(TextFromUtf8Escaping(DescribeTableDifference(difference, {rowOf, rowOf})));
  }
  return lines;
}

void Quindle_Frm::ShowEdited(int number, std::optional<std::size_t> selectedActor) {
  const CutSceneTable& table = ShownTable();
  std::vector<std::string> rows;
  for (int each = 1; each <= table.recordCount; ++each) rows.push_back(CutSceneRow(table, each));
  editing_->ShowRows(Control::CutSceneList, rows, number - 1);
  selectedCutScene_ = number - 1;

  const CutSceneView view = ViewCutScene(table, number, gameVersion_, objectNames_.get());
  frontEnd_.SetCaption(Control::NumItems, view.numItems);
  frontEnd_.SetCaption(Control::NumFrames, view.numFrames);
  frontEnd_.SetCaption(Control::SoundTrack, view.soundTrack);
  std::vector<std::string> actorRows;
  for (const ActorView& actor : view.actors) actorRows.push_back(actor.row.value());
  if (selectedActor && *selectedActor >= view.actors.size()) selectedActor.reset();
  selectedActor_ =
      selectedActor ? std::optional<int>(static_cast<int>(*selectedActor)) : std::nullopt;
  editing_->ShowRows(Control::Actors, actorRows, selectedActor_);
  if (selectedActor) {
    frontEnd_.SetCaption(Control::NumMeshes, view.actors[*selectedActor].numMeshes);
    frontEnd_.SetCaption(Control::FrameOffset, view.actors[*selectedActor].frameOffset);
  }
}

void Quindle_Frm::ShowEditState() {
  if (editing_ == nullptr || table_ == nullptr) return;
  const bool unsaved = hasUnsavedChanges();
  if (unsaved != titleMarked_) {
    titleMarked_ = unsaved;
    frontEnd_.SetCaption(Control::Quindle_Frm,
                         (unsaved ? std::string(texts::kUnsavedMark) : std::string()) +
                             std::string(texts::kWindowCaption));
  }
  const bool cutScene = selectedCutScene_.has_value();
  const bool actor = cutScene && selectedActor_.has_value();
  const std::size_t actors =
      cutScene ? ShownTable().record(*selectedCutScene_ + 1).actorEntries.size() : 0;
  const auto index = static_cast<std::size_t>(selectedActor_.value_or(0));
  const TableEditor* editor = session_ != nullptr ? &session_->editor() : nullptr;
  for (const EditCommandEntry& entry : kEditCommands) {
    bool enabled = true;
    switch (entry.command) {
      case EditCommand::EditCutScene:
      case EditCommand::AddActor:
        enabled = cutScene;
        break;
      case EditCommand::EditActor:
      case EditCommand::RemoveActor:
        enabled = actor;
        break;
      case EditCommand::MoveActorUp:
        enabled = actor && index > 0;
        break;
      case EditCommand::MoveActorDown:
        enabled = actor && index + 1 < actors;
        break;
      case EditCommand::Undo:
        enabled = editor != nullptr && editor->CanUndo();
        break;
      case EditCommand::Redo:
        enabled = editor != nullptr && editor->CanRedo();
        break;
      case EditCommand::Save:
        enabled = unsaved;
        break;
      case EditCommand::SaveAs:
        break;
    }
    editing_->EnableCommand(entry.command, enabled);
  }
}

}  // namespace quindle
