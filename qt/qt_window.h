#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qt/dialogs.h"
#include "viewer/edit_commands.h"
#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"
#include "viewer/layout.h"

class QAction;
class QFocusFrame;

namespace quindle {

class Quindle_Frm;

// The window in Qt: the controls of kWindowLayout as Qt widgets, each named after its control
// (findChild<QListWidget*>("CutSceneList")), with the window's font and icon. It draws what the
// window's logic asks for and forwards the user's selections and movement keys in the lists, the
// button's presses and the window's closing to the logic's handlers.
//
// Editing adds nothing that shows before it is used: the commands of kEditCommands are actions
// named after them, with their keys, in the context menu of each list (right button, the Menu
// key or Shift+F10), and a double click on a row edits it. Their forms are dialogs of their own,
// and their questions message boxes with a button for each answer.
class QtWindow final : public QWidget, public FrontEnd, public EditingFrontEnd {
  Q_OBJECT

 public:
  // The dialogs are the window's: Qt's own for a user, scripted ones in tests.
  QtWindow(QtFileDialog& fileDialog, QtMessageBoxes& messages, QWidget* parent = nullptr);
  ~QtWindow() override;

  // From now on the window's events, editing's among them, go to logic's handlers.
  void SendEventsTo(Quindle_Frm& logic);

  // The widget of a control, and the action of an editing command.
  QWidget* widget(Control control) const;
  QAction* action(EditCommand command) const;

  void SetRows(Control list, const std::vector<std::string>& rows) override;
  void SelectRow(Control list, int row) override;
  void SetCaption(Control control, std::string_view caption) override;
  void EnableAndShow(Control button) override;
  std::optional<std::filesystem::path> AskForFile(
      std::string_view filter, const std::filesystem::path& initialName) override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  void ShowWindow() override;

  std::optional<std::vector<std::string>> ShowForm(const EditForm& form) override;
  SharingAnswer AskHowToShare(std::string_view question, std::string_view title) override;
  CloseAnswer AskToSaveChanges(std::string_view question, std::string_view title) override;
  bool AskToReplace(std::string_view question, std::string_view title) override;
  std::optional<std::filesystem::path> AskForSaveFile(
      std::string_view filter, const std::filesystem::path& initialName) override;
  void ShowRows(Control list, const std::vector<std::string>& rows,
                std::optional<int> selected) override;
  void EnableCommand(EditCommand command, bool enabled) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ForwardSelection(Control list);
  void MakeEditCommands();
  void OpenContextMenu(Control list, QPoint at);

  QtFileDialog& fileDialog_;
  QtMessageBoxes& messages_;
  Quindle_Frm* logic_ = nullptr;
  std::array<QWidget*, kWindowLayout.size()> widgets_{};
  std::array<QAction*, kEditCommands.size()> actions_{};
  // Drawn by the style around the control that has the keyboard focus, so that it shows which
  // list the keys move in; it follows the application's focus while the window lives.
  QFocusFrame* focusFrame_;
  QMetaObject::Connection followFocus_;
};

}  // namespace quindle
