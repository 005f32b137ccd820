// cutseq.exe interrupted by the console (Ctrl+C, Ctrl+Break, its window closed) while it writes
// an output: the temporary file goes, the output stays as it was, and the program ends with the
// status of an interrupted program; an output that is written whole is not hidden, as its
// temporary file is.
//
// The program runs under the test as its debugger, which stops it where it flushes its temporary
// file to the disk, the write's last step before the file takes the output's place; the
// console's interrupt is then delivered as the system delivers it, by a thread that the
// console's routine starts in the program, while the writing thread stays stopped.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

// Included last: its macros take names that other headers use.
#include <windows.h>

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::set<std::wstring> NamesIn(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

// The name of the file that handle, of process, is open on; empty where it cannot be told.
std::wstring NameOfHandle(HANDLE process, HANDLE handle) {
  HANDLE own = nullptr;
  if (!::DuplicateHandle(process, handle, ::GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return {};
  }
  std::wstring name(MAX_PATH, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(own, name.data(), MAX_PATH, 0);
  ::CloseHandle(own);
  name.resize(length < MAX_PATH ? length : 0);
  return fs::path(name).filename().wstring();
}

struct InterruptedRun {
  std::string problem;             // what kept the run from going as planned
  std::wstring flushed;            // the file that the program was flushing when it was stopped
  std::set<std::wstring> atFlush;  // the output's folder then
  DWORD exitCode = 0;
};

InterruptedRun Problem(std::string what) {
  InterruptedRun run;
  run.problem = std::move(what);
  return run;
}

// Runs cutseq.exe with arguments until it flushes a file; there the console's event is sent to
// it, with the flushing thread held still. folder is the output's.
InterruptedRun InterruptAtFlush(const std::vector<std::wstring>& arguments, DWORD event,
                                const fs::path& folder) {
  // The system's libraries lie at one address in every process of a session, so that the
  // addresses here are the program's too.
  const HMODULE kernelBase = ::GetModuleHandleW(L"kernelbase.dll");
  const auto flush = reinterpret_cast<std::uint8_t*>(
      reinterpret_cast<void*>(::GetProcAddress(kernelBase, "FlushFileBuffers")));
  const auto ctrlRoutine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(::GetProcAddress(kernelBase, "CtrlRoutine")));
  if (flush == nullptr || ctrlRoutine == nullptr) {
    return Problem("the system's library has no FlushFileBuffers or CtrlRoutine");
  }

  std::wstring commandLine = L"\"" + fs::path(CUTSEQ_PATH).wstring() + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &process)) {
    return Problem("cannot start cutseq.exe: error " + std::to_string(::GetLastError()));
  }
  InterruptedRun run;
  bool breakpointSet = false;
  bool interrupted = false;
  std::uint8_t original = 0;
  for (;;) {
    DEBUG_EVENT debugEvent{};
    // Far longer than any run takes; a program that waits for ever fails the test instead.
    if (!::WaitForDebugEvent(&debugEvent, 60000)) {
      ::TerminateProcess(process.hProcess, 1);
      run.problem = "the program did not end within a minute";
      break;
    }
    DWORD continueStatus = DBG_CONTINUE;
    switch (debugEvent.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (debugEvent.u.CreateProcessInfo.hFile)
          ::CloseHandle(debugEvent.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (debugEvent.u.LoadDll.hFile) ::CloseHandle(debugEvent.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& exception = debugEvent.u.Exception.ExceptionRecord;
        if (exception.ExceptionCode != EXCEPTION_BREAKPOINT) {
          continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        } else if (!breakpointSet) {
          // The loader's breakpoint, once the program's libraries are in: a breakpoint is set
          // on the first byte of FlushFileBuffers.
          constexpr std::uint8_t kBreakpoint = 0xCC;
          SIZE_T done = 0;
          breakpointSet = ::ReadProcessMemory(process.hProcess, flush, &original, 1, &done) &&
                          ::WriteProcessMemory(process.hProcess, flush, &kBreakpoint, 1, &done) &&
                          ::FlushInstructionCache(process.hProcess, flush, 1);
          if (!breakpointSet) run.problem = "cannot set a breakpoint in the program";
        } else if (exception.ExceptionAddress == flush && !interrupted) {
          // Held still for good: the program is ended before this thread goes on.
          const HANDLE thread = ::OpenThread(THREAD_ALL_ACCESS, FALSE, debugEvent.dwThreadId);
          CONTEXT context{};
          context.ContextFlags = CONTEXT_INTEGER;
          if (thread != nullptr && ::GetThreadContext(thread, &context)) {
            run.flushed = NameOfHandle(process.hProcess, reinterpret_cast<HANDLE>(context.Rcx));
          }
          run.atFlush = NamesIn(folder);
          if (thread == nullptr || ::SuspendThread(thread) == static_cast<DWORD>(-1)) {
            run.problem = "cannot hold the writing thread";
          }
          if (thread != nullptr) ::CloseHandle(thread);
          const HANDLE handler = ::CreateRemoteThread(
              process.hProcess, nullptr, 0, ctrlRoutine,
              reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
          if (handler == nullptr) {
            run.problem = "cannot send the console's event";
          } else {
            ::CloseHandle(handler);
          }
          interrupted = true;
        }
        break;
      }
      default:
        break;
    }
    if (debugEvent.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      run.exitCode = debugEvent.u.ExitProcess.dwExitCode;
      ::ContinueDebugEvent(debugEvent.dwProcessId, debugEvent.dwThreadId, DBG_CONTINUE);
      break;
    }
    ::ContinueDebugEvent(debugEvent.dwProcessId, debugEvent.dwThreadId, continueStatus);
  }
  // Its handles, and with them a file that waits to be deleted, are gone once it has ended.
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (run.problem.empty() && !interrupted) run.problem = "the program flushed no file";
  return run;
}

class InterruptTest : public ::testing::Test {
 protected:
  InterruptTest() { WriteFileBytes(package, packageBytes); }

  TempDir dir;
  fs::path package = dir / "cutseq.pak";
  Bytes tableBytes = testing::SampleTable(30, 2).bytes();
  Bytes packageBytes = testing::PackageOf(tableBytes, 9);
};

TEST_F(InterruptTest, AnInterruptedWriteLeavesTheOutputAsItWasAndNoTemporaryFile) {
  const std::string oldOutput = "the output as it was";
  const fs::path output = dir / "out.bin";
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    for (const bool outputExists : {true, false}) {
      SCOPED_TRACE("event " + std::to_string(event) +
                   (outputExists ? ", over an output" : ", no output before"));
      fs::remove(output);
      if (outputExists) WriteFileBytes(output, oldOutput);
      const std::set<std::wstring> before = NamesIn(dir.path());

      const InterruptedRun run = InterruptAtFlush(
          {L"unpack", package.wstring(), L"-o", output.wstring()}, event, dir.path());
      ASSERT_EQ(run.problem, "");
      // Stopped while its temporary file was beside the output, being written.
      EXPECT_TRUE(run.flushed.starts_with(L".quindle-")) << fs::path(run.flushed).string();
      EXPECT_TRUE(run.atFlush.contains(run.flushed));
      EXPECT_EQ(run.exitCode, STATUS_CONTROL_C_EXIT);
      EXPECT_EQ(NamesIn(dir.path()), before);
      if (outputExists) {
        EXPECT_EQ(ReadFileBytes(output), oldOutput);
      }
    }
  }
}

TEST_F(InterruptTest, AWrittenOutputIsNotHiddenAsItsTemporaryFileIs) {
  const fs::path output = dir / "out.bin";
  const testing::CutseqRun run =
      testing::RunCutseq({"unpack", package.string(), "-o", output.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::ReadBytes(output), tableBytes);
  const DWORD attributes = ::GetFileAttributesW(output.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace quindle
