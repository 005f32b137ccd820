#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/front_end.h"
#include "viewer/layout.h"
#include "win32/dialogs.h"
#include "win32/handles.h"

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
class Win32Window final : public FrontEnd {
 public:
  // Creates the window, hidden, at the place that the system gives new windows. The dialogs are
  // the window's: the system's for a user, scripted ones in tests.
  Win32Window(Win32FileDialog& fileDialog, Win32MessageBoxes& messages);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // From now on the window's events go to logic's handlers.
  void SendEventsTo(Quindle_Frm& logic) { logic_ = &logic; }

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
};

}  // namespace quindle
