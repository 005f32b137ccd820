#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>

#include "common/io.h"
#include "cutscene/cutseq_mod.h"
#include "cutscene/table.h"
#include "objectid/objectid.h"
#include "settings/registry_api.h"
#include "settings/settings_mod.h"
#include "ui/dialogs.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quindle {

// How the start-up ended.
enum class LoadOutcome {
  Shown,      // the window is shown and the program runs
  Cancelled,  // the user cancelled the open dialog; the program ends with status 0
  Failed,     // a message has named the failure; the program ends with status 1
};

int ExitStatusOf(LoadOutcome outcome);

// The one window: it asks for a cut-scene table, lists its cut-scenes, shows the actors of the
// selected one and, for an unpacked package, saves the table as a plain file.
class Quindle_Frm final : public QWidget {
  Q_OBJECT

 public:
  // programFolder is the folder of the executable: the scratch file goes there where the
  // folder can be written, and the object-ID file is looked for there when the settings name
  // none.
  Quindle_Frm(RegistryApi& registry, FileDialog& fileDialog, MessageBoxes& messages,
              std::filesystem::path programFolder, QWidget* parent = nullptr);
  ~Quindle_Frm() override;

  // The start-up sequence: settings, object names, the choice of the table, unpacking of a
  // package, reading the table, and the list. Shows the window only when it all went well.
  LoadOutcome Form_Load();
  // Closes the table file.
  void Form_Unload();

  void CutSceneList_Click();
  void Actors_Click();
  void SaveOrvane5_Click();

  GameVersion gameVersion() const { return gameVersion_; }
  const Settings& settings() const { return settings_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LoadOutcome Fail(const QString& message);

  RegistryApi& registry_;
  FileDialog& FM;
  MessageBoxes& messages_;
  const std::filesystem::path programFolder_;

  Settings settings_;
  std::unique_ptr<ObjectIdTables> objectNames_;
  std::unique_ptr<DiskFile> tableFile_;
  CutSceneTable table_;
  GameVersion gameVersion_ = kPlainTableVersion;

  QGroupBox* Frame1;
  QListWidget* CutSceneList;
  QLabel* NumFrames;
  QLabel* NumItems;
  QPushButton* SaveOrvane5;
  QLabel* SoundTrack;
  QGroupBox* Frame2;
  QListWidget* Actors;
  QLabel* NumMeshes;
  QLabel* FrameOffset;
};

}  // namespace quindle
