#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cutscene/cutscene_file.h"
#include "cutscene/table_kind.h"
#include "objectid/objectid.h"
#include "viewer/edit_commands.h"
#include "viewer/edit_session.h"
#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"

namespace quindle {

// What the editing commands act on: the selected cut-scene, by its number from 1, and its
// selected actor, by its place in the cut-scene's list from 0 (only with a cut-scene).
struct Selection {
  std::optional<int> cutScene;
  std::optional<std::size_t> actor;
};

// The window's editing of the table it shows: the editing commands, saving, the question before
// the window closes, the title's mark of unsaved changes and which commands apply. It edits the
// table and has the window show what changed; the window (Quindle_Frm) holds the selection and
// gives it to each call.
class EditingController {
 public:
  // How the window shows cut-scene number again after an edit changed it or its rows, with the
  // actor at index actor selected (none: no actor).
  using ShowChanged = std::function<void(int number, std::optional<std::size_t> actor)>;

  // The editing of file, as the start-up opened and read it: path is the table file (for a
  // package, the scratch file that holds its table), opened the stamp that the chosen file had
  // when it was opened. Actors are named by objectNames for gameVersion.
  EditingController(FrontEnd& frontEnd, EditingFrontEnd& editing, CutSceneFile& file,
                    std::filesystem::path path, std::optional<FileStamp> opened,
                    GameVersion gameVersion, const ObjectIdTables& objectNames,
                    ShowChanged showChanged);
  ~EditingController();
  EditingController(const EditingController&) = delete;
  EditingController& operator=(const EditingController&) = delete;

  // The table as the window shows it: as read, or as edited.
  const CutSceneTable& table() const;
  // The editing, from the first command that edits or saves; null before.
  const EditSession* session() const { return session_.get(); }
  bool HasUnsavedChanges() const { return session_ != nullptr && session_->HasUnsavedChanges(); }

  // Whether command applies with selection as it is: what the window enables, and what a command
  // forwarded while it does not apply is refused by.
  bool CommandApplies(EditCommand command, const Selection& selection) const;
  // Runs command where it applies; does nothing otherwise.
  void Run(EditCommand command, const Selection& selection);
  // The window is asked to close: with unsaved changes, whether to save them, discard them or go
  // back. False where the window stays (go back, or a save that failed).
  bool MayClose();
  // Shows the title's mark of unsaved changes and which commands apply with selection.
  void ShowState(const Selection& selection);

 private:
  // Starts the editing at the first command that needs it; false where it cannot start (a
  // message said why).
  bool StartEditing();
  // Gives cut-scene number record, asking how where others read its bytes, then shows it with
  // actor selectedActor selected.
  void Edit(int number, const CutSceneRecord& record, std::optional<std::size_t> selectedActor);
  void EditCutScene(int number, std::optional<std::size_t> actor);
  void EditActor(int number, std::size_t actor);
  void AddActor(int number, std::optional<std::size_t> after);
  void RemoveActor(int number, std::size_t actor);
  void MoveActor(int number, std::size_t actor, bool up);
  void UndoOrRedo(bool undo, const Selection& selection);
  // Saves to path (or the file being edited); false where nothing was written (a message said
  // why).
  bool SaveTo(const std::filesystem::path& path, bool asPackage);
  bool Save();
  void SaveAs();
  std::vector<std::string> UnsavedChangeLines() const;

  FrontEnd& frontEnd_;
  EditingFrontEnd& editing_;
  CutSceneFile& file_;
  const std::filesystem::path path_;
  const std::optional<FileStamp> opened_;
  const GameVersion gameVersion_;
  const ObjectIdTables& objectNames_;
  const ShowChanged showChanged_;

  std::unique_ptr<EditSession> session_;  // from the first command that edits or saves
  bool titleMarked_ = false;              // whether the title shows the unsaved changes' mark
};

}  // namespace quindle
