// Starts a viewer program and drives it as a user would, for scripts that look at the real
// program (the screenshot script, the installer's test):
//
//   drive_viewer PROGRAM TABLE [CUT-SCENE-ROW [ACTOR-ROW]] [--close]
//
// answers the program's open dialog with TABLE and its header message with OK, selects the rows
// given, prints the window's rows, one list after the other ("CutSceneList:" and "Actors:" lines
// with each row indented below), then leaves the program running, or with --close closes its
// window and waits for it to end. The status is the program's own where it ended, 0 where it
// runs on, and 2 where a step could not be done.

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/win32/system_dialogs.h"

namespace {

using namespace quindle::testing;

constexpr int kStepFailed = 2;

int Fail(const char* what) {
  std::fprintf(stderr, "drive_viewer: %s\n", what);
  return kStepFailed;
}

// The program's main window: its top-level window of the viewer's class, once it shows.
HWND WaitForWindow(DWORD processId) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, L"Quindle_Frm", nullptr)) != nullptr) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      if (owner == processId && ::IsWindowVisible(window)) return window;
    }
    ::Sleep(20);
  }
  return nullptr;
}

// A control of the window by its class and its place among the children of that class.
HWND ChildOfClass(HWND window, const wchar_t* windowClass, int index) {
  HWND child = nullptr;
  for (int i = 0; i <= index; ++i) {
    child = ::FindWindowExW(window, child, windowClass, nullptr);
    if (child == nullptr) return nullptr;
  }
  return child;
}

void Select(HWND list, int row) {
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void PrintRows(const char* name, HWND list) {
  std::printf("%s:\n", name);
  const auto count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    std::printf("    %s\n", quindle::Utf8FromPath(std::filesystem::path(text)).c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  bool close = false;
  if (!arguments.empty() && arguments.back() == L"--close") {
    close = true;
    arguments.pop_back();
  }
  if (arguments.size() < 2 || arguments.size() > 4) {
    std::fputs("usage: drive_viewer PROGRAM TABLE [CUT-SCENE-ROW [ACTOR-ROW]] [--close]\n", stderr);
    return kStepFailed;
  }

  std::wstring commandLine = L"\"" + arguments[0] + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(arguments[0].c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    return Fail("the program did not start");
  }
  ::CloseHandle(process.hThread);

  const std::optional<HWND> open = WaitForDialog(process.dwProcessId);
  if (!open) return Fail("no open dialog showed");
  if (!TypeFileNameAndEnter(*open, arguments[1])) return Fail("the name could not be typed");
  if (!WaitUntilClosed(*open)) return Fail("the open dialog stayed");
  const std::optional<HWND> header = WaitForDialog(process.dwProcessId, *open);
  if (!header) return Fail("no header message showed");
  PressEnter(*header);
  if (!WaitUntilClosed(*header)) return Fail("the header message stayed");

  HWND window = WaitForWindow(process.dwProcessId);
  if (window == nullptr) return Fail("the window did not show");
  HWND cutScenes = ChildOfClass(window, L"ListBox", 0);
  HWND actors = ChildOfClass(window, L"ListBox", 1);
  if (cutScenes == nullptr || actors == nullptr) return Fail("the window has no lists");
  if (arguments.size() >= 3) Select(cutScenes, std::stoi(arguments[2]));
  if (arguments.size() >= 4) Select(actors, std::stoi(arguments[3]));
  PrintRows("CutSceneList", cutScenes);
  PrintRows("Actors", actors);
  std::fflush(stdout);

  DWORD status = 0;
  if (close) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
      return Fail("the program did not end after its window closed");
    }
    ::GetExitCodeProcess(process.hProcess, &status);
  }
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
