#pragma once

// The viewer as a process of its own, driven as a user drives it: started, its open dialog and
// header message answered, its window's lists read and selected through window messages, and
// the settings that it keeps in the system's registry read back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Last: its macros take names that other headers use.
#include <windows.h>

namespace quindle::testing {

class ViewerProcess {
 public:
  // Starts program in folder (the current folder where empty), with arguments on its command
  // line and no standard handles.
  explicit ViewerProcess(const std::filesystem::path& program,
                         const std::filesystem::path& folder = {},
                         const std::vector<std::wstring>& arguments = {});
  // Ends a program that still runs, as after a test that failed half-way, unless detached.
  ~ViewerProcess();
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  bool started() const { return started_; }
  // Leaves the program running when this object goes.
  void Detach() { detached_ = true; }
  DWORD id() const { return process_.dwProcessId; }

  // The exit status once the program has ended, or none when it still runs after wait.
  std::optional<DWORD> ExitStatus(DWORD waitMilliseconds = 20000) const;
  // The program's window once it shows, or none.
  HWND Window() const;
  // Answers the open dialog with table and the header message with OK; the window then, or
  // none where a step could not be done (what went wrong in failure).
  HWND OpenTable(const std::filesystem::path& table, std::string* failure = nullptr) const;

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  bool detached_ = false;
};

// A command line of program and arguments, each quoted, as the C run-time reads it back (for
// arguments without quotes and without a backslash at their end).
std::wstring CommandLineOf(const std::filesystem::path& program,
                           const std::vector<std::wstring>& arguments);

// The list boxes of a window in the order of their making: the cut-scenes, then the actors.
HWND ListOf(HWND window, int index);
// A list's rows (LB_GETTEXT), also of another process's list.
std::vector<std::wstring> ListRows(HWND list);
// Selects a row as the system's list does when the user picks it: LB_SETCURSEL, then the
// LBN_SELCHANGE notification to the list's parent.
void SelectRow(HWND list, int row);

// A value below HKEY_LOCAL_MACHINE in the registry's 64-bit view, as it is stored.
struct MachineData {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};
std::optional<MachineData> MachineValue(const std::wstring& key, const std::wstring& name);
// The bytes of a REG_SZ value that holds text, without or with its terminating zero.
std::vector<BYTE> StoredText(const std::wstring& text, bool terminated = false);

}  // namespace quindle::testing
