#pragma once

// The system's dialogs as a user meets them: the open dialog and the message box of a process
// are found when they show, read back, and answered with keys, from another thread or another
// process than the one that shows them.

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

// Last: its macros take names that the headers above use.
#include <windows.h>

namespace quindle::testing {

// How long a dialog may take to show.
inline constexpr std::chrono::milliseconds kDialogWait{20000};

// The window classes of the system's dialogs and of its popup menus.
inline constexpr const wchar_t* kDialogClass = L"#32770";
inline constexpr const wchar_t* kMenuClass = L"#32768";

// A visible system dialog (class "#32770", or the class given) of the process processId, other
// than notThis, once one shows; none when none showed within wait.
std::optional<HWND> WaitForDialog(DWORD processId, HWND notThis = nullptr,
                                  std::chrono::milliseconds wait = kDialogWait,
                                  const wchar_t* windowClass = kDialogClass);
// Waits until dialog is gone; false where it stayed for all of wait.
bool WaitUntilClosed(HWND dialog, std::chrono::milliseconds wait = kDialogWait);

// What an open dialog shows.
struct OpenDialogView {
  std::wstring title;
  std::vector<std::wstring> filterChoices;  // the descriptions in its list of file types
  int chosenFilter = -1;                    // from 0
  std::wstring fileName;                    // the name in its name field
  bool isOpenDialog = false;                // it has a name field and a list of file types
};
OpenDialogView ReadOpenDialog(HWND dialog);

// Types name into the open dialog's name field, one character after another, and presses Enter
// once the field holds it; false where it never did.
bool TypeFileNameAndEnter(HWND dialog, const std::wstring& name);
// Presses Escape in a dialog, which cancels it.
void PressEscape(HWND dialog);

// What a message box shows.
struct MessageBoxView {
  std::wstring title;
  std::wstring text;
  std::vector<std::wstring> buttons;  // the captions of its visible buttons
  bool showsIcon = false;
};
MessageBoxView ReadMessageBox(HWND box);
// Presses Enter in a message box, which presses its OK button.
void PressEnter(HWND box);
// Clicks the button of dialog whose caption is caption; where it has none, fails the test,
// presses Escape and gives false.
bool PressButton(HWND dialog, const std::wstring& caption);

// A window's text, read through the system (WM_GETTEXT), also from another process.
std::wstring TextOf(HWND window);

// Posts a key's press and release to target, and each character of text, as the keyboard sends
// them to the focused window; the thread of target handles them in its message loop.
void PostKey(HWND target, WPARAM key);
void PostText(HWND target, const std::wstring& text);
// The window that has the keyboard focus in the thread of window.
HWND FocusOf(HWND window);
// Waits until condition holds, from a thread other than the window's; false where it never did
// within wait.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds wait = kDialogWait);

// Answers the dialogs of this process in order, from a thread of its own: each step waits for
// the next dialog (or popup menu, of windowClass), for as long as wait, and acts on it. A step
// whose dialog does not show ends the script.
class DialogScript {
 public:
  using Step = std::function<void(HWND)>;

  explicit DialogScript(std::vector<Step> steps, const wchar_t* windowClass = kDialogClass,
                        std::chrono::milliseconds wait = kDialogWait);

  // Empty where every step ran; else what went wrong.
  std::string Finish() { return done_.get(); }

 private:
  std::future<std::string> done_;
};

}  // namespace quindle::testing
