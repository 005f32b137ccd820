// Runs cutseq.exe on Windows: a process of its own, started with CreateProcessW, with its output
// in files or pipes and its input from a pipe, a file or the test's own.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "common/io.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"

// Included last: its macros take names that other headers use.
#include <windows.h>

namespace quindle::testing {
namespace {

// A run that has not ended by then waits for something that will never come: it is ended, so
// that the test fails instead of hanging. No run comes near it.
constexpr DWORD kRunLimitMilliseconds = 60'000;
// How often a start that Wine lost is made again.
constexpr int kLostStartAttempts = 3;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

// An argument quoted so that the program's C run-time gives it back unchanged in wmain's argv:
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

std::string LastErrorText() { return SystemErrorText(static_cast<int>(::GetLastError())); }

// A handle that closes itself.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
  }
  ~OwnedHandle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A pipe of which the child inherits one end, its standard input's or output's.
struct Pipe {
  enum class ChildEnd { Read, Write };

  explicit Pipe(ChildEnd childEnd) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) return;
    // The test's end stays out of the child, which would otherwise hold the pipe open itself.
    ::SetHandleInformation(childEnd == ChildEnd::Read ? write : read, HANDLE_FLAG_INHERIT, 0);
    readEnd = OwnedHandle(read);
    writeEnd = OwnedHandle(write);
  }

  OwnedHandle readEnd;
  OwnedHandle writeEnd;
};

// A file that the child inherits as a standard stream.
HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes bytes into a pipe and closes it, as "type file |" would; stops where the reader went
// away.
std::thread StartWriter(const std::string& bytes, OwnedHandle& writeEnd) {
  return std::thread([&bytes, &writeEnd] {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!::WriteFile(writeEnd.get(), rest.data(), static_cast<DWORD>(rest.size()), &written,
                       nullptr)) {
        break;
      }
      rest.remove_prefix(written);
    }
    writeEnd.Close();
  });
}

std::thread StartReader(OwnedHandle& readEnd, std::string& bytes) {
  return std::thread([&readEnd, &bytes] {
    char chunk[64 * 1024];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
      bytes.append(chunk, got);
    }
  });
}

}  // namespace

ProcessEnd RunCutseqWithHandles(const std::vector<std::wstring>& arguments, void* input,
                                void* output, void* error) {
  std::wstring commandLine = Quoted(std::filesystem::path(CUTSEQ_PATH).wstring());
  for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  ProcessEnd end;
  // Wine, on a busy machine, now and then loses a new process before it has run any of its own
  // code (about one start in 450 with three tests at once on two cores): CreateProcessW then
  // fails with ERROR_INTERNAL_ERROR. No cutseq ran, so nothing of its behaviour is hidden when
  // such a start is made again; every other failure to start is the test's failure at once.
  bool started = false;
  for (int attempt = 1; attempt <= kLostStartAttempts && !started; ++attempt) {
    started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process) != 0;
    if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) {
    end.notRun = "cannot start " + std::string(CUTSEQ_PATH) + ": " + LastErrorText();
    return end;
  }
  ::CloseHandle(process.hThread);
  DWORD code = 0;
  if (::WaitForSingleObject(process.hProcess, kRunLimitMilliseconds) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    end.timedOut = true;
    end.notRun = "cutseq.exe did not end within a minute and was ended";
  } else if (::GetExitCodeProcess(process.hProcess, &code)) {
    end.exitCode = static_cast<int>(code);
  }
  ::CloseHandle(process.hProcess);
  return end;
}

CutseqRun RunCutseqWide(const std::vector<std::wstring>& arguments, const CutseqStreams& streams) {
  CutseqRun run;
  if (streams.privileges == Privileges::Dropped) {
    ADD_FAILURE() << "Windows has no user to drop privileges to; such a test runs elsewhere";
    return run;
  }
  if (streams.addressSpace) {
    ADD_FAILURE() << "Windows has no address-space limit as setrlimit sets it; such a test runs "
                     "elsewhere";
    return run;
  }
  TempDir capture;
  const std::filesystem::path outPath = capture / "stdout";
  const std::filesystem::path errPath = capture / "stderr";

  // Standard input: a pipe that a thread fills, a file, or the test's own.
  std::optional<Pipe> inputPipe;
  OwnedHandle inputFile;
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (streams.pipedInput) {
    inputPipe.emplace(Pipe::ChildEnd::Read);
    input = inputPipe->readEnd.get();
  } else if (streams.inputFile) {
    inputFile = OwnedHandle(InheritableFile(*streams.inputFile, GENERIC_READ, OPEN_EXISTING));
    input = inputFile.get();
  }

  std::optional<Pipe> outputPipe;
  OwnedHandle outputFile;
  HANDLE output = nullptr;
  if (streams.output == StandardOutput::File) {
    outputFile =
        OwnedHandle(streams.appendedOutput
                        ? InheritableFile(*streams.appendedOutput, FILE_APPEND_DATA, OPEN_EXISTING)
                        : InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS));
    output = outputFile.get();
  } else {
    outputPipe.emplace(Pipe::ChildEnd::Write);
    output = outputPipe->writeEnd.get();
    if (streams.output == StandardOutput::PipeWithoutReader) outputPipe->readEnd.Close();
  }
  OwnedHandle errorFile(InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS));

  std::string notRun;
  if ((inputPipe && !inputPipe->readEnd.valid()) || (outputPipe && !outputPipe->writeEnd.valid()) ||
      (streams.inputFile && !inputFile.valid()) ||
      (streams.output == StandardOutput::File && !outputFile.valid()) || !errorFile.valid()) {
    notRun = "cannot set up the standard streams: " + LastErrorText();
  } else {
    std::thread writer;
    if (inputPipe) writer = StartWriter(*streams.pipedInput, inputPipe->writeEnd);
    std::thread reader;
    if (outputPipe && outputPipe->readEnd.valid()) {
      reader = StartReader(outputPipe->readEnd, run.out);
    }
    const ProcessEnd end = RunCutseqWithHandles(arguments, input, output, errorFile.get());
    run.exitCode = end.exitCode;
    run.timedOut = end.timedOut;
    notRun = end.notRun;
    // The child's ends, closed here too, so that the reader sees the stream end.
    if (inputPipe) inputPipe->readEnd.Close();
    if (outputPipe) outputPipe->writeEnd.Close();
    if (writer.joinable()) writer.join();
    if (reader.joinable()) reader.join();
  }
  outputFile.Close();
  errorFile.Close();
  if (streams.output == StandardOutput::File && !streams.appendedOutput) {
    run.out = ReadFileBytes(outPath);
  }
  run.err = ReadFileBytes(errPath) + notRun;
  return run;
}

CutseqRun RunCutseq(const std::vector<std::string>& arguments, const CutseqStreams& streams) {
  std::vector<std::wstring> wide;
  wide.reserve(arguments.size());
  for (const std::string& argument : arguments) wide.push_back(Wide(argument));
  return RunCutseqWide(wide, streams);
}

}  // namespace quindle::testing
