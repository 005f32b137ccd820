#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/editing_front_end.h"
#include "viewer/front_end.h"
#include "viewer/layout.h"
#include "win32/dialogs.h"
#include "win32/handles.h"
#include "win32/menus.h"

namespace quindle {

class Quindle_Frm;

// The window in Win32: the controls of kWindowLayout as the system's own controls (group boxes,
// list boxes, static labels and a push button), placed by the layout's twips at the monitor's
// scale and drawn in the window's face. It draws what the window's logic asks for and forwards
// the user's selections, the button's presses and the window's closing to the logic's handlers.
//
// Every control is a child of the window itself, placed at its container's place plus its own,
// so that the dialog keys (Tab, Enter, Space) work across both frames; the frames lie below the
// controls they hold.
//
// The keyboard works as in the Qt window: Tab moves through the controls of FocusOrder(); the
// lists' selections follow the logic's rules (ListSelection) for the movement keys and for the
// user's attempts to empty them; Enter and Space press the focused button. A row too long
// for its list shows cut short, with its whole text as its tooltip.
//
// Where the logic allows editing (Quindle_Frm::AllowEditing with this window), the commands of
// kEditCommands are each list's context menu (the right button, the Menu key, Shift+F10), with
// their keys shown, and their keys are the window's accelerators; a double click on a row runs
// DoubleClickCommand. The forms are the window's own dialogs (win32/edit_form.h), the questions
// and the save dialog those of the window's dialogs. Closing asks the logic first.
class Win32Window final : public FrontEnd, public EditingFrontEnd {
 public:
  // Creates the window, hidden, at the place that the system gives new windows. The dialogs are
  // the window's: the system's for a user, scripted ones in tests.
  Win32Window(Win32FileDialog& fileDialog, Win32MessageBoxes& messages);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // From now on the window's events go to logic's handlers.
  void SendEventsTo(Quindle_Frm& logic) { logic_ = &logic; }
  // From then on the window offers the editing commands to the user, and the logic that its
  // events go to asks it for the forms and questions (Quindle_Frm::AllowEditing). Called after
  // SendEventsTo, before the logic's Form_Load.
  void OfferEditing();

  // The window, while it exists (null once it is closed).
  WindowHandle handle() const { return window_; }
  // A control's window; the window itself for Control::Quindle_Frm.
  WindowHandle control(Control control) const;
  // The identifier of a control among the window's children, which its notifications carry.
  static int ControlId(Control control);
  // The scale that the window is laid out at, in dots per inch (96 at 100 %).
  int dotsPerInch() const { return dotsPerInch_; }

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
  // Whether the logic last said that command applies, as its menu item shows it.
  bool commandEnabled(EditCommand command) const;

  // Runs the thread's messages, the dialog keys among them, until the window is closed; the
  // program's exit status then.
  int RunMessageLoop();
  // Handles the messages that are waiting, as RunMessageLoop would, and returns; for tests. A
  // request to quit is taken from the queue and said: true when one came.
  bool ProcessPendingMessages();

 private:
  class Procedures;
  friend class Procedures;

  // The window's messages, as its window procedure gets them.
  std::intptr_t Handle(WindowHandle window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam);
  // The control whose window this is; Control::Quindle_Frm for any other window.
  Control ControlOf(WindowHandle window) const;
  // Places every control and sizes the window for dotsPerInch, in a font of that scale.
  void LayOut(int dotsPerInch);
  // The user changed the selection of list. A list box tells of a row selected again, and of a
  // selection that the user emptied (a Ctrl+click on the selected row), as of any change: a row
  // goes to the logic where it is not the one selected already, an emptied selection as an
  // attempt to take it away.
  void ForwardSelection(Control list);
  // The window whose dialogs are owned by it: the window while it shows, else none.
  WindowHandle DialogOwner() const;
  // The whole text of the row of list that the mouse is over, where that row shows cut short;
  // empty otherwise, which shows no tooltip.
  std::wstring CutShortRowText(WindowHandle list) const;

  // Editing (win32/window_editing.cpp).
  // Runs command where the logic has said that it applies.
  void RunCommand(EditCommand command);
  // A double click on list: where it was on a row, runs DoubleClickCommand.
  void DoubleClicked(Control list);
  // A key message for a command's key becomes the command; true where it did.
  bool TranslateCommandKeys(WindowMessage& message);
  // Shows list's context menu at a point of the screen, or under its selected row where the
  // keyboard asked for it (at none), and runs the command chosen.
  void OpenContextMenu(Control list, std::optional<std::pair<int, int>> at);
  // A list's messages for editing: the right button selects the row under it, the Menu key,
  // Shift+F10 and the right button open the context menu, and a double click is noted as on a
  // row or not. True where the message was taken.
  bool HandleEditingMessage(WindowHandle list, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam);

  Win32FileDialog& fileDialog_;
  Win32MessageBoxes& messages_;
  Quindle_Frm* logic_ = nullptr;
  WindowHandle window_ = nullptr;
  std::array<WindowHandle, kWindowLayout.size()> controls_{};
  FontHandle font_ = nullptr;        // of every control but the button
  FontHandle buttonFont_ = nullptr;  // of the button
  int dotsPerInch_ = kBaseDotsPerInch;
  // The control that had the keyboard focus when the window was last deactivated.
  WindowHandle focusToRestore_ = nullptr;
  // The lists' tooltip, the text that it shows, and the list and row that the mouse last moved
  // over (-1 for none), as the list's mouse messages tell them.
  WindowHandle tooltip_ = nullptr;
  std::wstring tooltipText_;
  WindowHandle listUnderMouse_ = nullptr;
  int rowUnderMouse_ = -1;
  // The editing commands' keys, and which commands apply now as the logic last said.
  bool editingOffered_ = false;
  bool doubleClickOnRow_ = false;  // whether the list's last double click was on a row
  CommandKeys commandKeys_;
  std::array<bool, kEditCommands.size()> commandEnabled_{};
};

}  // namespace quindle
