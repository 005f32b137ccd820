#include "viewer/quindle_frm.h"

#include <string>
#include <utility>
#include <vector>

#include "settings/register_mod.h"
#include "viewer/messages.h"
#include "viewer/scratch_file.h"
#include "viewer/texts.h"
#include "viewer/view.h"

namespace quindle {

int ExitStatusOf(LoadOutcome outcome) { return outcome == LoadOutcome::Failed ? 1 : 0; }

Quindle_Frm::Quindle_Frm(RegistryApi& registry, FrontEnd& frontEnd,
                         std::filesystem::path programFolder)
    : registry_(registry), frontEnd_(frontEnd), programFolder_(std::move(programFolder)) {}

Quindle_Frm::~Quindle_Frm() = default;

LoadOutcome Quindle_Frm::Fail(const std::string& message) {
  table_.reset();
  frontEnd_.ShowMessage(message, texts::kProgramTitle);
  return LoadOutcome::Failed;
}

LoadOutcome Quindle_Frm::Form_Load() {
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

  const std::optional<std::filesystem::path> chosen = frontEnd_.AskForFile(texts::kTableFilter, {});
  if (!chosen || chosen->empty()) return LoadOutcome::Cancelled;

  // A typed name of no file is created empty and reads as an empty table. A package's table
  // goes to the scratch file, which is the table file from then on; failures about the table
  // still name the file the user chose.
  tableFilePath_ = *chosen;
  auto opened = OpenCutSceneFile(*chosen, MissingFile::CreateEmpty, [this] {
    tableFilePath_ = ScratchFilePath(programFolder_);
    return tableFilePath_;
  });
  if (!opened) return Fail(StartUpFailureMessage(opened.error()));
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
  return LoadOutcome::Shown;
}

void Quindle_Frm::Form_Unload() { table_.reset(); }

void Quindle_Frm::CutSceneList_Click(std::optional<int> row) {
  const bool listed = table_ != nullptr && row && *row >= 0 && *row < table_->table.recordCount;
  selectedCutScene_ = listed ? row : std::nullopt;
  if (!selectedCutScene_) return;
  const CutSceneView view =
      ViewCutScene(table_->table, *selectedCutScene_ + 1, gameVersion_, objectNames_.get());

  frontEnd_.SetCaption(Control::NumItems, view.numItems);
  frontEnd_.SetCaption(Control::NumFrames, view.numFrames);
  frontEnd_.SetCaption(Control::SoundTrack, view.soundTrack);

  std::vector<std::string> actorRows;
  // The window always has names, so every actor has a row.
  for (const ActorView& actor : view.actors) actorRows.push_back(actor.row.value());
  frontEnd_.SetRows(Control::Actors, actorRows);
}

void Quindle_Frm::Actors_Click(std::optional<int> row) {
  if (!row || !selectedCutScene_ || table_ == nullptr) return;
  const int number = *selectedCutScene_ + 1;
  const std::size_t actors = table_->table.record(number).actorEntries.size();
  if (*row < 0 || static_cast<std::size_t>(*row) >= actors) return;
  const ActorView actor = ViewActor(table_->table, number, static_cast<std::size_t>(*row),
                                    gameVersion_, objectNames_.get());

  frontEnd_.SetCaption(Control::NumMeshes, actor.numMeshes);
  frontEnd_.SetCaption(Control::FrameOffset, actor.frameOffset);
}

void Quindle_Frm::SaveOrvane5_Click() {
  if (!exportShown_ || table_ == nullptr) return;
  const auto table = ReadWholeFile(*table_->data);
  if (!table) {
    frontEnd_.ShowMessage(ExportFailureMessage(table.error()), texts::kProgramTitle);
    return;
  }

  const std::optional<std::filesystem::path> destination =
      frontEnd_.AskForFile(texts::kExportFilter, {});
  if (!destination || destination->empty()) return;

  if (const auto written = WriteFileAtomically(*destination, table.value()); !written) {
    frontEnd_.ShowMessage(ExportFailureMessage(written.error()), texts::kProgramTitle);
  }
}

}  // namespace quindle
