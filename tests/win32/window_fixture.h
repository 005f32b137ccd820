#pragma once

// What the Win32 window's tests share: dialogs answered from a script, a store and folders of
// the test's own, the window with its logic, and ways to drive the window's controls with window
// messages and read them back as a user would see them.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "testsupport/files.h"
#include "testsupport/memory_registry.h"
#include "viewer/quindle_frm.h"
#include "win32/dialogs.h"
#include "win32/win32_window.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The lists' rows and selections; after <windows.h>.
#include "tests/win32/viewer_process.h"

namespace quindle::testing {

// Answers each show, open or save, with the next scripted name; an empty name is a cancel.
// Remembers what each show was given.
class ScriptedFileDialog final : public Win32FileDialog {
 public:
  struct Shown {
    std::string filter;
    std::filesystem::path initialName;
    HWND owner;
    bool save = false;  // the save dialog, else the open dialog
  };

  void Answer(const std::filesystem::path& name) { answers_.push_back(name); }
  void Cancel() { answers_.emplace_back(); }

  std::optional<std::filesystem::path> ShowOpen(std::string_view filter,
                                                const std::filesystem::path& initialName,
                                                WindowHandle owner) override;
  std::optional<std::filesystem::path> ShowSave(std::string_view filter,
                                                const std::filesystem::path& initialName,
                                                WindowHandle owner) override;

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::optional<std::filesystem::path> Next(Shown shown);

  std::deque<std::filesystem::path> answers_;
  std::vector<Shown> shown_;
};

// Records every message; each is answered with OK at once. A question is answered with the
// button of the next scripted caption, and recorded with its buttons.
class ScriptedMessages final : public Win32MessageBoxes {
 public:
  struct Message {
    std::string text;
    std::string title;
    HWND owner;
    std::vector<std::string> buttons;  // a question's; none for a message
  };

  void Show(std::string_view text, std::string_view title, WindowHandle owner) override {
    messages_.push_back({std::string(text), std::string(title), owner, {}});
  }
  std::size_t Ask(std::string_view text, std::string_view title,
                  const std::vector<std::string_view>& buttons, WindowHandle owner) override;

  // The caption, as the question shows it, of the button that the next question is answered
  // with.
  void Press(std::string_view button) { answers_.emplace_back(button); }

  const std::vector<Message>& messages() const { return messages_; }

 private:
  std::vector<Message> messages_;
  std::deque<std::string> answers_;
};

// A window and its logic over a store, a program folder and a data folder of its own, with
// scripted dialogs, or with the dialogs given.
struct WindowFixture {
  WindowFixture() : WindowFixture(dialog, messages) {}
  WindowFixture(Win32FileDialog& fileDialog, Win32MessageBoxes& messageBoxes);
  ~WindowFixture();

  // Writes the sample object-ID file into the data folder and names it in the store.
  void UseSampleObjectIds();
  // Does that, and has the dialog answer with the sample table, plain or packed.
  void AnswerWithSampleTable(bool package);
  // Does that, and runs the start-up, which shows the window.
  void OpenSampleTable(bool package);
  std::filesystem::path WriteData(const std::string& name, const Bytes& bytes);

  HWND control(Control control) const { return window->control(control); }
  // Handles the messages that wait, as the window's message loop does.
  void Pump() { window->ProcessPendingMessages(); }

  TempDir program;
  TempDir data;
  MemoryRegistry store;
  ScriptedFileDialog dialog;
  ScriptedMessages messages;
  std::unique_ptr<Win32Window> window;
  std::unique_ptr<Quindle_Frm> logic;
};

// What "cutseq list FILE --json" prints for file, run from the built cutseq.exe; null where it
// failed (the test has failed then).
nlohmann::json CutseqListJson(const std::filesystem::path& file);

// A window's text (GetWindowTextW), and a list's rows (LB_GETTEXT), as single-byte texts.
std::string WindowText(HWND window);
std::vector<std::string> Rows(HWND list);
// The selected row of a list, or -1.
int SelectedRow(HWND list);

// Presses and releases a key on the control that has the focus, through the thread's message
// queue, so that the window's dialog keys see it as they see a user's key; then handles what
// follows.
void PressKey(WindowFixture& fixture, WPARAM key);

// Holds a key down in the thread's keyboard state for as long as the object lives, as a user
// holds Shift or Ctrl while pressing another key: the window's keys read it with GetKeyState.
class HeldKey {
 public:
  explicit HeldKey(BYTE key);
  ~HeldKey();
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  BYTE key_;
};

// A picture of a window's client area: the luminance of each pixel, from 0 (black) to 255, row
// by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> luminance;
  int at(int x, int y) const { return luminance[static_cast<std::size_t>(y * width + x)]; }
};
// The client area as the window paints it when asked (WM_PRINTCLIENT), whatever covers it.
Picture PaintedPicture(HWND window);
// The client area as it shows on the screen now, with whatever the window left drawn there.
Picture ScreenPicture(HWND window);

// A window's place in its parent's client area.
RECT PlaceInParent(HWND window);
// A window's place in another window's client area.
RECT PlaceIn(HWND window, HWND other);

}  // namespace quindle::testing
