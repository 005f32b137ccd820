/*
 * Runs the viewer's window from start-up to export. Form_Load turns the chosen file into table_
 * and one list row per cut-scene; the two selection handlers then draw from table_ and the object
 * names without reading the file again. tableFile_ stays open after loading because the export
 * copies its bytes, and closing the window releases it. Start-up and export share one file dialog,
 * whose file name also carries the path of the table to open.
 */
#include "ui/quindle_frm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <utility>

#include "common/text.h"
#include "cutscene/pak.h"
#include "settings/register_mod.h"
#include "ui/frame_box.h"
#include "ui/scratch_file.h"
#include "ui/selection_list.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"
#include "view/view.h"

namespace quindle {
namespace {

constexpr const char* kTableFilter =
    "Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin";
constexpr const char* kExportFilter = "Orvane5 Cutscenes|cutseq.bin";

// The container goes last in the constructor call, where Qt widgets take their parent; the parent
// then deletes the control, so the raw pointers need no cleanup.
template <typename Control, typename... Arguments>
Control* PlaceControl(QWidget* container, const char* name, const QRect& geometry,
                      Arguments&&... arguments) {
  auto* control = new Control(std::forward<Arguments>(arguments)..., container);
  control->setObjectName(name);
  control->setGeometry(geometry);
  return control;
}

QLabel* PlaceLabel(QWidget* container, const char* name, const QRect& geometry,
                   const char* caption) {
  auto* label = PlaceControl<QLabel>(container, name, geometry, QString::fromLatin1(caption));
  // Otherwise Qt would guess the format and could draw text such as "<b>" as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QListWidget* PlaceList(QWidget* container, const char* name, const QRect& geometry) {
  auto* list = PlaceControl<SelectionList>(container, name, geometry);
  // Row positions stand for cut-scene and actor numbers, so sorting would make a click show the
  // wrong entry.
  list->setSortingEnabled(false);
  list->setUniformItemSizes(true);
  return list;
}

// The row that the user selected, or -1 when none is.
int SelectedRow(const QListWidget& list) {
  // Asks for the selection and not the current row, since the keyboard cursor can rest on a row
  // that is not selected.
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.constFirst());
}

}  // namespace

// Cancelling the dialog counts as a normal end, so only Failed gives 1.
int ExitStatusOf(LoadOutcome outcome) { return outcome == LoadOutcome::Failed ? 1 : 0; }

// Only builds and wires the controls; Form_Load does the reading. The registry, dialog and message
// box objects are held by reference and must outlive the window.
Quindle_Frm::Quindle_Frm(RegistryApi& registry, FileDialog& fileDialog, MessageBoxes& messages,
                         std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      registry_(registry),
      FM(fileDialog),
      messages_(messages),
      programFolder_(std::move(programFolder)) {
  setObjectName("Quindle_Frm");
  setWindowTitle("Cutseq editor");
  setFixedSize(layout::kClientArea);
  setFont(layout::WindowFont());

  // Created in tab-index order.
  Frame1 = PlaceControl<FrameBox>(this, "Frame1", layout::kFrame1, "CutScene Information");
  CutSceneList = PlaceList(Frame1, "CutSceneList", layout::kCutSceneList);
  NumFrames = PlaceLabel(Frame1, "NumFrames", layout::kNumFrames, kInitialNumFramesCaption);
  NumItems = PlaceLabel(Frame1, "NumItems", layout::kNumItems, kInitialNumItemsCaption);
  Frame2 = PlaceControl<FrameBox>(this, "Frame2", layout::kFrame2, "Frame2");
  Actors = PlaceList(Frame2, "Actors", layout::kActors);
  NumMeshes = PlaceLabel(Frame2, "NumMeshes", layout::kNumMeshes, kInitialNumMeshesCaption);
  FrameOffset = PlaceLabel(Frame2, "FrameOffset", layout::kFrameOffset, kInitialFrameOffsetCaption);
  SoundTrack = PlaceLabel(Frame1, "SoundTrack", layout::kSoundTrack, kInitialSoundTrackCaption);
  SaveOrvane5 =
      PlaceControl<QPushButton>(Frame1, "SaveOrvane5", layout::kSaveOrvane5, "Save As Orvane5");
  SaveOrvane5->setAutoDefault(false);
  // Stays disabled and hidden until Form_Load has unpacked a package.
  SaveOrvane5->setEnabled(false);
  SaveOrvane5->hide();

  // Of the controls that take the focus: the cut-scenes, the actors, the export button.
  setTabOrder(CutSceneList, Actors);
  setTabOrder(Actors, SaveOrvane5);

  // This signal also covers selection by keyboard, and fires when a selection is cleared, which
  // the handlers must allow for.
  connect(CutSceneList, &QListWidget::itemSelectionChanged, this, &Quindle_Frm::CutSceneList_Click);
  connect(Actors, &QListWidget::itemSelectionChanged, this, &Quindle_Frm::Actors_Click);
  connect(SaveOrvane5, &QPushButton::clicked, this, &Quindle_Frm::SaveOrvane5_Click);
}

Quindle_Frm::~Quindle_Frm() = default;

// Returns the outcome so that a failing step in Form_Load can report and leave in one statement.
LoadOutcome Quindle_Frm::Fail(const QString& message) {
  messages_.Show(message, kProgramTitle);
  return LoadOutcome::Failed;
}

LoadOutcome Quindle_Frm::Form_Load() {
  RegisterMod registerMod(registry_, [this](const std::string& text) {
    messages_.Show(QStringFromText(text), kProgramTitle);
  });
  settings_ = LoadSettings(registerMod);

  auto objectNames = LoadObjectIDs(settings_.OrvaneObjIDFile, programFolder_);
  if (!objectNames) {
    // Does not go through Fail because this message has its own title.
    messages_.Show(QString::fromStdString(ObjectIdMessage(objectNames.error().code)),
                   kObjectIdErrorTitle);
    return LoadOutcome::Failed;
  }
  objectNames_ = std::move(objectNames).value();

  FM.SetFilter(kTableFilter);
  FM.ShowOpen();
  // An empty name means the user cancelled, so the start-up ends without a message.
  if (FM.FileName().empty()) return LoadOutcome::Cancelled;
  // Failures in the table's content name the file the user chose, also when the scratch file
  // holds its unpacked table.
  const std::filesystem::path chosenFile = FM.FileName();
  const TableKind kind = TableKindOf(chosenFile);
  gameVersion_ = kind.gameVersion;

  if (kind.isPackage) {
    const std::filesystem::path scratchFile = ScratchFilePath(programFolder_);
    {
      // The inner scope frees the unpacked bytes once they are written, before the table is read
      // back from the scratch file.
      const auto unpacked = UnpackPak(chosenFile, MissingFile::CreateEmpty);
      if (!unpacked) return Fail(UnpackFailureText(unpacked.error()));
      const auto written = WriteFileAtomically(scratchFile, unpacked.value());
      if (!written) return Fail(ScratchFileFailureText(written.error()));
    }
    // From here the dialog's name is the table to open: the scratch file for a package, the chosen
    // file otherwise. The steps below need no second case.
    FM.SetFileName(scratchFile);
    SaveOrvane5->setEnabled(true);
    SaveOrvane5->show();
  }

  auto opened = DiskFile::Open(FM.FileName(), MissingFile::CreateEmpty);
  if (!opened) return Fail(TableOpenFailureText(opened.error()));
  tableFile_ = std::move(opened).value();

  auto header = ReadTableHeader(*tableFile_);
  if (!header) return Fail(TableReadFailureText(header.error(), tableFile_->path()));
  table_.header = std::move(header).value();
  // Shown before the records are read, so the header appears even when reading them then fails.
  messages_.Show(HeaderMessageText(table_.header), kProgramTitle);

  const auto read = ReadCutSceneRecords(*tableFile_, kind.recordCount, table_);
  if (!read) return Fail(TableReadFailureText(read.error(), chosenFile));

  // Rows are added in number order from 1, so cut-scene n is at row n - 1; the click handlers rely
  // on this.
  for (int number = 1; number <= kind.recordCount; ++number) {
    CutSceneList->addItem(QStringFromText(CutSceneRow(table_, number)));
  }
  CutSceneList->setFocus();
  show();
  return LoadOutcome::Shown;
}

// Does nothing when no file is open. SaveOrvane5_Click dereferences tableFile_, so it must not run
// after this.
void Quindle_Frm::Form_Unload() { tableFile_.reset(); }

void Quindle_Frm::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

void Quindle_Frm::CutSceneList_Click() {
  const int row = SelectedRow(*CutSceneList);
  // Without a selection the last shown details stay as they are.
  if (row < 0) return;
  // The list counts from 0 and cut-scenes from 1: row 4 is cut-scene 5.
  const CutSceneView view = ViewCutScene(table_, row + 1, gameVersion_, objectNames_.get());

  NumItems->setText(QStringFromText(view.numItems));
  NumFrames->setText(QStringFromText(view.numFrames));
  SoundTrack->setText(QStringFromText(view.soundTrack));

  // Removes the previous cut-scene's actors. The mesh count and frame offset labels keep their
  // text until an actor is selected.
  Actors->clear();
  // The window always has names, so every actor has a row.
  for (const ActorView& actor : view.actors) Actors->addItem(QStringFromText(actor.row.value()));
}

void Quindle_Frm::Actors_Click() {
  const int row = SelectedRow(*CutSceneList);
  const int actorRow = SelectedRow(*Actors);
  // Both selections are needed, because an actor is found by its position within the selected
  // cut-scene.
  if (row < 0 || actorRow < 0) return;
  // Only the cut-scene number is shifted by one; the actor index counts from 0 like its row.
  const ActorView actor = ViewActor(table_, row + 1, static_cast<std::size_t>(actorRow),
                                    gameVersion_, objectNames_.get());

  NumMeshes->setText(QStringFromText(actor.numMeshes));
  FrameOffset->setText(QStringFromText(actor.frameOffset));
}

void Quindle_Frm::SaveOrvane5_Click() {
  // Read before the dialog opens, so a read failure is reported before the user picks a name, and
  // the bytes are already in memory when the destination is written.
  const auto table = ReadWholeFile(*tableFile_);
  if (!table) {
    messages_.Show(ExportFailureText(table.error()), kProgramTitle);
    return;
  }

  FM.SetFilter(kExportFilter);
  // Clears the path left over from loading, so that the dialog does not start with the scratch
  // file's name.
  FM.SetFileName({});
  FM.ShowOpen();
  const std::filesystem::path destination = FM.FileName();
  if (destination.empty()) return;

  const auto written = WriteFileAtomically(destination, table.value());
  // Only a failure is reported; a successful export shows no message.
  if (!written) messages_.Show(ExportFailureText(written.error()), kProgramTitle);
}

}  // namespace quindle
