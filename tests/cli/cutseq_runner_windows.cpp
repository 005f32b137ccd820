// Runs cutseq.exe on Windows: a process of its own, with its output in files.

#include <optional>
#include <string>

#include "common/io.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"

// Included last: its macros take names that other headers use.
#include <windows.h>

namespace quindle::testing {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

// An argument quoted so that the program's CommandLineToArgvW gives it back unchanged:
// backslashes count only before a quote.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += character;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// A file that the child inherits as its standard output or error.
HANDLE InheritableCapture(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

CutseqRun RunCutseq(const std::vector<std::string>& arguments, const CutseqStreams& streams) {
  CutseqRun run;
  // Windows has no user to drop to, the pipe tests' subject is POSIX pipes and FIFOs, and the
  // address-space limit is setrlimit's: the tests that need any of them skip themselves there.
  if (streams.privileges == Privileges::Dropped || streams.pipedInput ||
      streams.output != StandardOutput::File || streams.addressSpace) {
    return run;
  }
  TempDir capture;
  const std::filesystem::path outPath = capture / "stdout";
  const std::filesystem::path errPath = capture / "stderr";

  std::wstring commandLine = Quoted(std::filesystem::path(CUTSEQ_PATH).wstring());
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

  const HANDLE out = InheritableCapture(outPath);
  const HANDLE err = InheritableCapture(errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // Why the program did not run, for the failing test to show.
  std::string notRun;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    notRun = "cannot capture the output: " + SystemErrorText(static_cast<int>(::GetLastError()));
  } else if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process)) {
    notRun = "cannot start " + std::string(CUTSEQ_PATH) + ": " +
             SystemErrorText(static_cast<int>(::GetLastError()));
  } else {
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &exitCode)) {
      run.exitCode = static_cast<int>(exitCode);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath) + notRun;
  return run;
}

}  // namespace quindle::testing
