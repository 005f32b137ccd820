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
#include "view/view.h"
#include "viewer/edit_commands.h"
#include "viewer/edit_session.h"
#include "viewer/editing_controller.h"
#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"
#include "viewer/list_selection.h"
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
// as a plain file. It holds the window's state, the lists' selections among it, and reaches the
// screen only through its front end, which forwards the window's events to the handlers below.
// Editing, where the front end offers it, is the EditingController's. One thread; each handler
// runs to its end before the next.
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

  // Row row (from 0) of CutSceneList was selected; none: the list's selection became empty, which
  // only the program does (the user's attempts go to CutSceneList_Deselect): from then on no row
  // is selected, and nothing else changes. A row that the list does not have counts as none.
  void CutSceneList_Click(std::optional<int> row);
  // The same for a row of Actors, which shows nothing while no cut-scene is selected.
  void Actors_Click(std::optional<int> row);
  // The user tried to take the selection of CutSceneList away (a Ctrl+click or Ctrl+Space on the
  // selected row, or a list that the user emptied): a selection is never emptied by the user, and
  // the logic shows the row selected again (FrontEnd::SelectRow).
  void CutSceneList_Deselect();
  // The same for Actors.
  void Actors_Deselect();
  // A movement key pressed in CutSceneList: the row that it selects (ListSelection::RowForKey),
  // which the front end selects as if the user had, reporting it to CutSceneList_Click, instead
  // of moving by itself; none where the list moves by itself.
  std::optional<int> CutSceneList_KeyDown(ListKey key) const;
  // The same for Actors.
  std::optional<int> Actors_KeyDown(ListKey key) const;
  // For a package, writes the table as the window shows it, edits included, to a plain table.
  void SaveOrvane5_Click();

  // Editing, for a front end that offers it: from then on the editing commands reach
  // EditMenu_Click, and the window asks through editing. Called before Form_Load.
  void AllowEditing(EditingFrontEnd& editing) { editing_ = &editing; }
  // A command of the editing menus or keys, or a double click on a row (DoubleClickCommand).
  // Does nothing where the command does not apply (EditingController::CommandApplies).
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
  // The row of list (CutSceneList or Actors) that is selected; none where none is. A front end
  // whose list tells of a selection that did not change forwards it only where it differs.
  std::optional<int> selectedRow(Control list) const;
  // Whether the table has changes that are not saved.
  bool hasUnsavedChanges() const {
    return controller_ != nullptr && controller_->HasUnsavedChanges();
  }

 private:
  LoadOutcome Fail(const std::string& message);

  // The table as the window shows it: as read, or as edited.
  const CutSceneTable& ShownTable() const;
  // The selection as the editing commands take it.
  Selection SelectionNow() const;
  // How a cut-scene comes to show: the user picked it, and Actors is a list anew; or an edit
  // changed it, and both lists show their changed rows where they were, with the cut-scene and
  // the actor given selected.
  enum class Showing { Picked, Edited };
  // Shows the cut-scene of CutSceneList's row row, the one way for a click and an edit: its
  // captions and its actors, and the captions of the actor at index actor where one is given
  // (none: no actor selected).
  void ShowCutScene(int row, std::optional<std::size_t> actor, Showing showing);
  // Shows the captions of the selected actor, as actor gives them.
  void ShowActor(const ActorView& actor);
  // The title's mark of unsaved changes and which commands apply now.
  void ShowEditState();

  RegistryApi& registry_;
  FrontEnd& frontEnd_;
  const std::filesystem::path programFolder_;

  Settings settings_;
  std::unique_ptr<ObjectIdTables> objectNames_;
  std::unique_ptr<CutSceneFile> table_;  // the table file and the table read from it
  std::filesystem::path tableFilePath_;
  std::optional<ScratchFileClaim> scratchFile_;  // while the window shows a package
  GameVersion gameVersion_ = kPlainTableVersion;
  ListSelection cutScenes_;   // of CutSceneList
  ListSelection actors_;      // of Actors
  bool exportShown_ = false;  // whether SaveOrvane5 is shown and enabled

  EditingFrontEnd* editing_ = nullptr;
  // From a start-up that showed the window to Form_Unload, where editing is allowed.
  std::unique_ptr<EditingController> controller_;
};

}  // namespace quindle
