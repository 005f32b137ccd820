/*
 * Runs the window's logic: it loads settings, object names and a table file, then turns the front
 * end's events into captions, rows and editing commands. Until Form_Load lists the table's rows,
 * the list handlers find no row to select. Two ListSelection objects hold the selection by row
 * from 0, while the views and the EditingController number cut-scenes from 1. Where there is a
 * controller, its table is the one shown, and the changes it makes come back through ShowCutScene.
 */
#include "viewer/quindle_frm.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "settings/register_mod.h"
#include "view/view.h"
#include "viewer/messages.h"
#include "viewer/scratch_file.h"
#include "viewer/texts.h"

namespace quindle {

// A cancelled file dialog ends with status 0, like a window that was shown.
int ExitStatusOf(LoadOutcome outcome) { return outcome == LoadOutcome::Failed ? 1 : 0; }

Quindle_Frm::Quindle_Frm(RegistryApi& registry, FrontEnd& frontEnd,
                         std::filesystem::path programFolder)
    : registry_(registry), frontEnd_(frontEnd), programFolder_(std::move(programFolder)) {}

Quindle_Frm::~Quindle_Frm() = default;

// The table goes before the scratch file, because a package's table data is read from that file.
// Both are released before the modal message, so neither is held while the user reads it.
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
  // Nothing is held yet at this point, so this failure returns without Fail and can use a title of
  // its own.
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
  // The claim has to come before the open, whose callback reads scratchFile_. That callback also
  // redirects tableFilePath_, which the controller is given further down.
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
  // What a save finds changed, if another program writes it.
  const std::optional<FileStamp> openedStamp = StampOf(*chosen);
  table_ = std::make_unique<CutSceneFile>(std::move(opened).value());
  gameVersion_ = table_->kind.gameVersion;
  if (table_->kind.isPackage) {
    frontEnd_.EnableAndShow(Control::SaveOrvane5);
    exportShown_ = true;
  }

  // Shown before the records are read, so the user sees the header even where reading them then
  // fails and the window never appears.
  frontEnd_.ShowMessage(HeaderMessage(table_->table.header), texts::kProgramTitle);

  if (auto read = ReadCutSceneFileRecords(*table_); !read) {
    return Fail(StartUpFailureMessage(read.error()));
  }
  frontEnd_.SetRows(Control::CutSceneList, CutSceneRows(table_->table));
  // Must get the same count as the rows just set, or Select would refuse rows that the user can
  // see.
  cutScenes_.List(table_->table.recordCount);
  frontEnd_.ShowWindow();
  // Without an editing front end controller_ stays null: the table is shown as read,
  // EditMenu_Click does nothing and the window may close without a question.
  if (editing_ != nullptr) {
    controller_ = std::make_unique<EditingController>(
        frontEnd_, *editing_, *table_, tableFilePath_, openedStamp, gameVersion_, *objectNames_,
        [this](int number, std::optional<std::size_t> actor) {
          ShowCutScene(number - 1, actor, Showing::Edited);
        });
  }
  ShowEditState();
  return LoadOutcome::Shown;
}

void Quindle_Frm::Form_Unload() {
  // The controller goes first because it keeps a reference to *table_.
  controller_.reset();
  table_.reset();
  scratchFile_.reset();  // the file stays, for another window to take
  // With no rows listed, a row event that still arrives selects nothing and so does not reach the
  // released table.
  cutScenes_.List(0);
  actors_.List(0);
}

const CutSceneTable& Quindle_Frm::ShownTable() const {
  return controller_ != nullptr ? controller_->table() : table_->table;
}

// Row 2 of the cut-scene list becomes cut-scene 3, while an actor keeps its index from 0.
// CutSceneList_Click with no row leaves actors_ as it was, so an actor counts only while a
// cut-scene is selected.
Selection Quindle_Frm::SelectionNow() const {
  Selection selection;
  if (const std::optional<int> row = cutScenes_.selected()) selection.cutScene = *row + 1;
  const std::optional<int> actor = actors_.selected();
  if (selection.cutScene && actor) selection.actor = static_cast<std::size_t>(*actor);
  return selection;
}

void Quindle_Frm::CutSceneList_Click(std::optional<int> row) {
  if (cutScenes_.Select(row)) ShowCutScene(*row, std::nullopt, Showing::Picked);
  ShowEditState();
}

void Quindle_Frm::Actors_Click(std::optional<int> row) {
  // Select comes first so that actors_ takes the row even where no cut-scene is selected; with the
  // tests swapped it would be skipped.
  if (actors_.Select(row) && cutScenes_.selected()) {
    ShowActor(ViewActor(ShownTable(), *cutScenes_.selected() + 1,
                        static_cast<std::size_t>(*actors_.selected()), gameVersion_,
                        objectNames_.get()));
  }
  ShowEditState();
}

void Quindle_Frm::CutSceneList_Deselect() {
  if (const std::optional<int> kept = cutScenes_.Deselect()) {
    frontEnd_.SelectRow(Control::CutSceneList, *kept);
  }
}

void Quindle_Frm::Actors_Deselect() {
  if (const std::optional<int> kept = actors_.Deselect()) {
    frontEnd_.SelectRow(Control::Actors, *kept);
  }
}

std::optional<int> Quindle_Frm::CutSceneList_KeyDown(ListKey key) const {
  return cutScenes_.RowForKey(key);
}

std::optional<int> Quindle_Frm::Actors_KeyDown(ListKey key) const { return actors_.RowForKey(key); }

std::optional<int> Quindle_Frm::selectedRow(Control list) const {
  // Any control other than CutSceneList is answered from actors_.
  return (list == Control::CutSceneList ? cutScenes_ : actors_).selected();
}

void Quindle_Frm::ShowCutScene(int row, std::optional<std::size_t> actor, Showing showing) {
  const CutSceneTable& table = ShownTable();
  // A pick by the user has already set the cut-scene row, so only an edit rebuilds that list.
  // Edited comes only from the controller's callback, which exists only where editing_ is not
  // null.
  if (showing == Showing::Edited) {
    // An edit may change the cut-scene's own row: "Empty" or not.
    editing_->ShowRows(Control::CutSceneList, CutSceneRows(table), row);
    cutScenes_.List(table.recordCount, row);
  }

  const CutSceneView view = ViewCutScene(table, row + 1, gameVersion_, objectNames_.get());
  frontEnd_.SetCaption(Control::NumItems, view.numItems);
  frontEnd_.SetCaption(Control::NumFrames, view.numFrames);
  frontEnd_.SetCaption(Control::SoundTrack, view.soundTrack);

  std::vector<std::string> actorRows;
  // The window always has names, so every actor has a row.
  for (const ActorView& each : view.actors) actorRows.push_back(each.row.value());
  // An index past the end becomes no actor: with 3 actors, 2 stays and 3 is dropped.
  if (actor && *actor >= actorRows.size()) actor.reset();
  const std::optional<int> actorRow =
      actor ? std::optional<int>(static_cast<int>(*actor)) : std::nullopt;
  if (showing == Showing::Picked) {
    frontEnd_.SetRows(Control::Actors, actorRows);
  } else {
    editing_->ShowRows(Control::Actors, actorRows, actorRow);
  }
  actors_.List(static_cast<int>(actorRows.size()), actorRow);
  // Without an actor, the captions for meshes and frame offset keep their text.
  if (actor) ShowActor(view.actors[*actor]);
}

void Quindle_Frm::ShowActor(const ActorView& actor) {
  frontEnd_.SetCaption(Control::NumMeshes, actor.numMeshes);
  frontEnd_.SetCaption(Control::FrameOffset, actor.frameOffset);
}

void Quindle_Frm::SaveOrvane5_Click() {
  // exportShown_ stays set after Form_Unload releases the table, so both are tested.
  if (!exportShown_ || table_ == nullptr) return;
  // The table as the window shows it: as the scratch file holds it until the first edit.
  std::variant<Bytes, SparseBytes> table;
  // The bytes are fetched before the dialog, so a table that cannot be built or read is reported
  // before the user has chosen a destination.
  if (const EditSession* session = controller_ != nullptr ? controller_->session() : nullptr) {
    auto built = session->TableBytes();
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

  // AskForFile also accepts the name of a file that does not exist, so the export can go to a new
  // file.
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
  if (controller_ == nullptr) return;
  // Run can change the selection through the ShowChanged callback, so ShowEditState takes it
  // afresh afterwards instead of reusing this one.
  controller_->Run(command, SelectionNow());
  ShowEditState();
}

bool Quindle_Frm::Form_QueryUnload() {
  if (controller_ == nullptr) return true;
  const bool mayClose = controller_->MayClose();
  // Comes after MayClose, since a save made there can clear the unsaved changes that the title
  // marks.
  ShowEditState();
  return mayClose;
}

void Quindle_Frm::ShowEditState() {
  if (controller_ != nullptr) controller_->ShowState(SelectionNow());
}

}  // namespace quindle
