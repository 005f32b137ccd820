/*
 * Starts the viewer as a separate process and reaches its windows by process identifier, window
 * class and messages. OpenTable takes a started program through its open dialog and header message
 * to the main window; ListOf, ListRows and SelectRow then work on the handle it gives. The process
 * handle is held from the constructor to the destructor, which keeps the system from giving the
 * identifier to another process meanwhile. MachineValue and StoredText stand apart: one reads a
 * registry value as raw bytes, the other makes the bytes to compare it with.
 */
#include "tests/win32/viewer_process.h"

#include "tests/win32/system_dialogs.h"

namespace quindle::testing {

std::wstring CommandLineOf(const std::filesystem::path& program,
                           const std::vector<std::wstring>& arguments) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  return commandLine;
}

ViewerProcess::ViewerProcess(const std::filesystem::path& program,
                             const std::filesystem::path& folder,
                             const std::vector<std::wstring>& arguments) {
  // CreateProcessW may write into the command line it is given, so it needs a buffer of its own
  // that can be changed.
  std::wstring commandLine = CommandLineOf(program, arguments);
  // No standard handles, as a start from Explorer or a shortcut gives none (Wine would hand on
  // its own otherwise).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  started_ =
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process_) != 0;
  if (started_) ::CloseHandle(process_.hThread);
}

ViewerProcess::~ViewerProcess() {
  if (!started_) return;
  // A wait of zero only asks whether the process still runs; one that has ended keeps its own exit
  // status.
  if (!detached_ && ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.hProcess, 99);
  }
  ::CloseHandle(process_.hProcess);
}

std::optional<DWORD> ViewerProcess::ExitStatus(DWORD waitMilliseconds) const {
  // The status is read only after the process has ended, since for a running one
  // GetExitCodeProcess gives STILL_ACTIVE, which looks like a status.
  if (::WaitForSingleObject(process_.hProcess, waitMilliseconds) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process_.hProcess, &status);
  return status;
}

HWND ViewerProcess::Window() const {
  const auto until = std::chrono::steady_clock::now() + kDialogWait;
  do {
    HWND window = nullptr;
    // Passing the last window found makes the search go on behind it, so windows of another
    // running viewer, or one still hidden, are passed over until the next round.
    while ((window = ::FindWindowExW(nullptr, window, L"Quindle_Frm", nullptr)) != nullptr) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      if (owner == id() && ::IsWindowVisible(window)) return window;
    }
    ::Sleep(20);
  } while (std::chrono::steady_clock::now() < until);
  return nullptr;
}

// The steps must keep this order, as each dialog shows only after the one before it is answered.
// The first dialog is excluded from the search for the second, and failure is written only when a
// step fails.
HWND ViewerProcess::OpenTable(const std::filesystem::path& table, std::string* failure) const {
  const auto fail = [failure](const char* what) -> HWND {
    if (failure != nullptr) *failure = what;
    return nullptr;
  };
  const std::optional<HWND> open = WaitForDialog(id());
  if (!open) return fail("no open dialog showed");
  if (!TypeFileNameAndEnter(*open, table.wstring())) return fail("the name could not be typed");
  if (!WaitUntilClosed(*open)) return fail("the open dialog stayed");
  const std::optional<HWND> header = WaitForDialog(id(), *open);
  if (!header) return fail("no header message showed");
  PressEnter(*header);
  if (!WaitUntilClosed(*header)) return fail("the header message stayed");
  HWND window = Window();
  return window != nullptr ? window : fail("the window did not show");
}

HWND ListOf(HWND window, int index) {
  HWND list = nullptr;
  for (int i = 0; i <= index; ++i) {
    list = ::FindWindowExW(window, list, L"ListBox", nullptr);
    // Leaving here matters: a null list would make the next search start again from the first list
    // box, so an index too large could give a wrong list instead of none.
    if (list == nullptr) return nullptr;
  }
  return list;
}

std::vector<std::wstring> ListRows(HWND list) {
  std::vector<std::wstring> rows;
  // LB_ERR is -1, so a failed count gives no rows.
  const auto count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    // The program may be filling the list again while it is read: what is read then is cut short
    // where the rows went, and a caller that waits for rows reads again.
    if (length == LB_ERR) break;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    rows.push_back(text);
  }
  return rows;
}

// LB_SETCURSEL sends no notification by itself; without the second message the parent would not
// learn of the new selection.
void SelectRow(HWND list, int row) {
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// RegQueryValueExW gives the bytes as stored; RegGetValueW would add a terminating zero.
std::optional<MachineData> MachineValue(const std::wstring& key, const std::wstring& name) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  MachineData value;
  DWORD size = 0;
  LONG status = ::RegQueryValueExW(opened, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    // The first query gave only type and size; the second fills the buffer and sets size to what
    // it wrote. If the value grew in between, the second fails and the result is none.
    value.data.resize(size);
    status =
        ::RegQueryValueExW(opened, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
  }
  ::RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::vector<BYTE> StoredText(const std::wstring& text, bool terminated) {
  // c_str() guarantees a zero after the text, so reading one unit further is valid: "ab" gives 4
  // bytes, or 6 with its terminator.
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(bytes, bytes + (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

}  // namespace quindle::testing
