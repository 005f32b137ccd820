// quindle.exe's start-up against a bare Win32 program that shows the same open dialog
// (win32_startup_bare.exe), both started as processes of their own, alternately and the same
// way, under Wine on its virtual display (scripts/bench.sh windows). quindle.exe is given no
// file, so it shows its open dialog once it has loaded its settings and a full object-ID file
// (every slot of every version named), which its settings name. For each start it takes the
// time from starting the process until a visible dialog of that process exists, then cancels
// the dialog and waits for the program to end with status 0. The median of quindle.exe's times
// over the bare program's must stay within 1.20.
//
//   win32_startup_bench [--rounds=N]   (default 15; other options are ignored)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bench/program_starts.h"
#include "common/result.h"
#include "common/text.h"
#include "common/utf16_text.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "settings/windows_registry.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"

// Last: its macros take names that the headers above use. The registry's and the windows' calls
// below stay out of namespace quindle, whose own HKEY and LONG would take the place of the
// system's in its macros.
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using quindle::Result;
using quindle::Status;

constexpr double kTimeBound = 1.20;
// How long a program may take to show its dialog, and to end once it is cancelled.
constexpr DWORD kWaitMilliseconds = 20000;
// Between two looks for the dialog: short against a start of some hundred milliseconds.
constexpr DWORD kPollMilliseconds = 1;

// Removes the viewer's settings, all below the object-ID file's key; false where they stayed.
bool RemoveSettings() {
  const std::wstring key = quindle::WideFromText(quindle::kObjectIdFileSubKey);
  const LSTATUS removed = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
  return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

// The settings as before the viewer's first start, with only the object-ID file's path stored,
// as an installer stores it: the start then also writes the folder defaults, every time alike.
Status<std::string> PrepareFirstStartSettings(const fs::path& objectIds) {
  if (!RemoveSettings()) return std::string("cannot remove the settings");
  quindle::WindowsRegistry registry;
  if (quindle::StoreObjectIdFilePath(registry, quindle::TextFromPath(objectIds)) != ERROR_SUCCESS) {
    return std::string("cannot store the object-ID file's path");
  }
  return std::monostate{};
}

struct DialogSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<DialogSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  if (owner == search.processId && ::IsWindowVisible(window) &&
      ::GetClassNameW(window, className, 16) > 0 && std::wstring_view(className) == L"#32770") {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog of the process, once one shows; none where the process ended first or none
// showed within kWaitMilliseconds.
std::optional<HWND> WaitForDialog(const PROCESS_INFORMATION& process) {
  const ULONGLONG until = ::GetTickCount64() + kWaitMilliseconds;
  do {
    DialogSearch search{process.dwProcessId, nullptr};
    ::EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
  } while (::WaitForSingleObject(process.hProcess, kPollMilliseconds) == WAIT_TIMEOUT &&
           ::GetTickCount64() < until);
  return std::nullopt;
}

// Starts program with no arguments, and gives the seconds until its dialog showed, once the
// dialog was cancelled and the program ended with status 0.
Result<double, std::string> StartOnce(const fs::path& program) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  PROCESS_INFORMATION process{};
  const auto begin = std::chrono::steady_clock::now();
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return std::string("did not start");
  }
  ::CloseHandle(process.hThread);
  const std::optional<HWND> dialog = WaitForDialog(process);
  const auto shownAt = std::chrono::steady_clock::now();

  std::string failure;
  if (dialog) {
    ::PostMessageW(*dialog, WM_COMMAND, IDCANCEL, 0);
  } else {
    failure = "showed no dialog";
  }
  DWORD status = 0;
  if (::WaitForSingleObject(process.hProcess, kWaitMilliseconds) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, kWaitMilliseconds);
    if (failure.empty()) failure = "did not end after its dialog was cancelled";
  } else if (::GetExitCodeProcess(process.hProcess, &status) && status != 0 && failure.empty()) {
    failure = "ended with status " + std::to_string(status);
  }
  ::CloseHandle(process.hProcess);
  if (!failure.empty()) return failure;
  return std::chrono::duration<double>(shownAt - begin).count();
}

struct Program {
  const char* title;
  fs::path path;
  std::vector<double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = quindle::bench::RoundsFrom(argc, argv);
  quindle::testing::TempDir data;
  const fs::path objectIds = data / quindle::kObjectIdFileName;
  quindle::testing::WriteFileBytes(objectIds, quindle::testing::FullObjectIdFile());

  std::vector<Program> programs{
      {"bare program, open dialog", fs::absolute(QUINDLE_BARE_PROGRAM_PATH), {}},
      {"quindle.exe, open dialog", fs::absolute(QUINDLE_VIEWER_PATH), {}}};
  // One start of each first, so that all find their files in the page cache and Wine's own
  // processes are running.
  for (int round = -1; round < rounds; ++round) {
    for (Program& program : programs) {
      // Each start finds the same settings, the bare program's too, so that both start alike.
      auto start = PrepareFirstStartSettings(objectIds).and_then(
          [&program](std::monostate) { return StartOnce(program.path); });
      if (!start) {
        std::fprintf(stderr, "win32_startup_bench: %s: %s\n", program.path.string().c_str(),
                     start.error().c_str());
        RemoveSettings();
        return 1;
      }
      if (round >= 0) program.seconds.push_back(*start);
    }
  }
  // What the starts left in the registry goes too.
  RemoveSettings();

  std::printf("%d starts each, medians:\n", rounds);
  for (const Program& program : programs) {
    std::printf("  %-26s %7.1f ms\n", program.title,
                quindle::bench::Median(program.seconds) * 1000);
  }
  const double ratio =
      quindle::bench::Median(programs[1].seconds) / quindle::bench::Median(programs[0].seconds);
  return quindle::bench::ReportRatio("open dialog start time", ratio, kTimeBound) ? 0 : 1;
}
