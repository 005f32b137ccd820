#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cutscene/cutscene_file.h"
#include "cutscene/table_kind.h"
#include "objectid/objectid.h"
#include "settings/registry_api.h"
#include "settings/settings_mod.h"
#include "viewer/edit_commands.h"
#include "viewer/edit_session.h"
#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"
#include "viewer/scratch_file.h"

namespace quindle {

// How the start-up ended.
enum class LoadOutcome {
  Shown,      // the window is shown and the program runs
  Cancelled,  // the user cancelled the open dialog; the program ends with status 0
  Failed,     // a message has named the failure; the program ends with status 1
};

// The program's exit status after a start-up that ended so; 0 too once a shown window closes.
int ExitStatusOf(LoadOutcome outcome);

// The one window's logic, free of any toolkit: it asks for a cut-scene table, lists its
// cut-scenes, shows the actors of the selected one and, for an unpacked package, saves the table
// as a plain file. It holds the window's state and reaches the screen only through its front
// end, which forwards the window's events to the five handlers. One thread; each handler runs to
// its end before the next.
class Quindle_Frm {
 public:
  // programFolder is the folder of the executable: the scratch file goes there where the folder
  // can be written, and the object-ID file is looked for there when the settings name none.
  Quindle_Frm(RegistryApi& registry, FrontEnd& frontEnd, std::filesystem::path programFolder);
  ~Quindle_Frm();
  Quindle_Frm(const Quindle_Frm&) = delete;
  Quindle_Frm& operator=(const Quindle_Frm&) = delete;

  // The start-up sequence: settings, object names, the choice of the table, unpacking of a
  // package into the scratch file, the header message, the records, and the list. Shows the
  // window only when it all went well. Runs once. A given file (from the command line) is
  // opened as if the open dialog had chosen it, and the dialog does not show.
  LoadOutcome Form_Load(const std::optional<std::filesystem::path>& givenFile = std::nullopt);
  // Closes the table file; the scratch file stays.
  void Form_Unload();

  // Row row (from 0) of CutSceneList was selected; none: the list's selection became empty.
  void CutSceneList_Click(std::optional<int> row);
  // Row row of Actors was selected; none: the list's selection became empty.
  void Actors_Click(std::optional<int> row);
  // For a package, writes the table as the window shows it, edits included, to a plain table.
  void SaveOrvane5_Click();

  // Editing, for a front end that offers it: from then on the editing commands reach
  // EditMenu_Click, and the window asks through editing. Called before Form_Load.
  void AllowEditing(EditingFrontEnd& editing) { editing_ = &editing; }
  // A command of the editing menus or keys, or a double click on a row (DoubleClickCommand).
  void EditMenu_Click(EditCommand command);
  // The window is asked to close: with unsaved changes, whether to save them, discard them or
  // go back to the window. False where the window stays (go back, or a save that failed); the
  // front end then keeps it open, and calls Form_Unload otherwise.
  bool Form_QueryUnload();

  GameVersion gameVersion() const { return gameVersion_; }
  const Settings& settings() const { return settings_; }
  // The table file's path as the start-up chose it: the chosen plain table, or the scratch
  // file of a package; empty before the open dialog.
  const std::filesystem::path& tableFilePath() const { return tableFilePath_; }
  // Whether the table file is open: from a successful start-up to Form_Unload, or to the first
  // command that edits or saves, which reads what it needs of it first.
  bool tableFileIsOpen() const { return table_ != nullptr && table_->data != nullptr; }
  // Whether the table has changes that are not saved.
  bool hasUnsavedChanges() const { return session_ != nullptr && session_->HasUnsavedChanges(); }

 private:
  LoadOutcome Fail(const std::string& message);

  // The table as the window shows it: as read, or as edited.
  const CutSceneTable& ShownTable() const;
  // Starts the editing at the first command that needs it; false where it cannot start (a
  // message said why).
  bool StartEditing();
  // Gives cut-scene number record, asking how where others read its bytes, then shows it with
  // actor selectedActor selected.
  void Edit(int number, const CutSceneRecord& record, std::optional<std::size_t> selectedActor);
  void EditSelectedCutScene();
  void EditSelectedActor();
  void AddActor();
  void RemoveActor();
  void MoveActor(bool up);
  void UndoOrRedo(bool undo);
  // Saves to path (or the file being edited); false where nothing was written (a message said
  // why).
  bool SaveTo(const std::filesystem::path& path, bool asPackage);
  bool Save();
  void SaveAs();
  // Shows the table again: the rows, cut-scene number selected with its captions and actors,
  // and actor selectedActor selected with its captions.
  void ShowEdited(int number, std::optional<std::size_t> selectedActor);
  // The title's mark of unsaved changes and which commands apply now.
  void ShowEditState();
  std::vector<std::string> UnsavedChangeLines() const;

  RegistryApi& registry_;
  FrontEnd& frontEnd_;
  const std::filesystem::path programFolder_;

  Settings settings_;
  std::unique_ptr<ObjectIdTables> objectNames_;
  std::unique_ptr<CutSceneFile> table_;  // the table file and the table read from it
  std::filesystem::path tableFilePath_;
  std::optional<ScratchFileClaim> scratchFile_;  // while the window shows a package
  GameVersion gameVersion_ = kPlainTableVersion;
  std::optional<int> selectedCutScene_;  // the row of CutSceneList that is selected
  std::optional<int> selectedActor_;     // the row of Actors that is selected
  bool exportShown_ = false;             // whether SaveOrvane5 is shown and enabled

  EditingFrontEnd* editing_ = nullptr;
  std::unique_ptr<EditSession> session_;  // from the first command that edits or saves
  bool titleMarked_ = false;              // whether the title shows the unsaved changes' mark
  std::optional<FileStamp> openedStamp_;  // the chosen file's, when it was opened
};

}  // namespace quindle
