// The viewer on Windows: starts the window on the settings in the system's registry and runs
// until it is closed. "quindle.exe FILE" opens FILE as if the open dialog had chosen it; --help
// and --version are answered without a window.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/text.h"
#include "settings/windows_registry.h"
#include "viewer/command_line.h"
#include "viewer/quindle_frm.h"
#include "viewer/texts.h"
#include "win32/dialogs.h"
#include "win32/win32_window.h"

// Last: its macros take names that the headers above use.
#include <windows.h>
// The common controls; after <windows.h>, which they need.
#include <commctrl.h>

namespace {

std::wstring WideFromUtf8(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

// Writes text to handle: as characters to a console, as its UTF-8 bytes to anything else (a
// file or a pipe that the standard handle was redirected to). False where it cannot.
bool WriteAnswer(HANDLE handle, const std::string& text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideFromUtf8(text);
    return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
  }
  return ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A program of the window's kind has no console of its own. Its answer goes where the one who
// started it reads: the standard handle that was handed to it (a redirection, a pipe), else the
// console of the prompt that it was started from, else, as after a start from Explorer or a
// shortcut, where no one would see a stream, a message box.
void ShowAnswer(const quindle::ViewerCommandLine::Answer& answer) {
  const DWORD stream = answer.isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  if (WriteAnswer(::GetStdHandle(stream), answer.text)) return;
  // Refused as "access denied" where the program has a console already, as a program started
  // from one has under Wine.
  const bool attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (attached || ::GetLastError() == ERROR_ACCESS_DENIED) {
    HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    const bool shown = WriteAnswer(console, answer.text);
    if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
    if (attached) ::FreeConsole();
    if (shown) return;
  }
  quindle::SystemMessageBoxes messages;
  messages.Show(quindle::TextFromUtf8Escaping(answer.text), quindle::texts::kProgramTitle, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The C run-time's reading of the wide command line, as a program of wmain gets it.
  const std::vector<std::filesystem::path> arguments(__wargv + (__argc > 0 ? 1 : 0),
                                                     __wargv + __argc);
  const quindle::ViewerCommandLine commandLine = quindle::ParseViewerCommandLine(arguments);
  if (commandLine.answer) {
    ShowAnswer(*commandLine.answer);
    return commandLine.answer->exitStatus;
  }

  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  quindle::WindowsRegistry registry;
  quindle::SystemFileDialog fileDialog;
  quindle::SystemMessageBoxes messages;
  quindle::Win32Window window(fileDialog, messages);
  if (window.handle() == nullptr) {
    const auto reason = quindle::SystemErrorText(static_cast<int>(::GetLastError()));
    messages.Show(
        std::string(quindle::texts::kWindowFailed) + "\n\n" + quindle::TextFromUtf8Escaping(reason),
        quindle::texts::kProgramTitle, nullptr);
    return 1;
  }
  quindle::Quindle_Frm logic(registry, window, quindle::ExecutableDirectory());
  window.SendEventsTo(logic);
  window.OfferEditing();

  const quindle::LoadOutcome outcome = logic.Form_Load(commandLine.file);
  if (outcome != quindle::LoadOutcome::Shown) return quindle::ExitStatusOf(outcome);
  return window.RunMessageLoop();
}
