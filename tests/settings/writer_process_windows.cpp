#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/settings/writer_process.h"

// Included last: its macros take names that other headers use.
#include <windows.h>

namespace quindle::testing {
namespace {

// "<report handle> <job>": the pipe's writing end, which the writer inherits, and its job.
constexpr const wchar_t* kJobVariable = L"QUINDLE_STORE_WRITER";

HANDLE Handle(void* handle) { return static_cast<HANDLE>(handle); }

// The job variable as this process was started with it.
const std::optional<std::pair<HANDLE, std::string>>& JobOfThisProcess() {
  // Parsed once, at the first call; what a WriterProcess puts into the variable later changes
  // nothing here.
  static const std::optional<std::pair<HANDLE, std::string>> job =
      []() -> std::optional<std::pair<HANDLE, std::string>> {
    const char* value = std::getenv("QUINDLE_STORE_WRITER");
    if (value == nullptr) return std::nullopt;
    const std::string text = value;
    // Splits at the first blank, so the job may hold blanks itself: "284 fill store" gives handle
    // 284 and job "fill store".
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    const auto handle = reinterpret_cast<HANDLE>(std::stoull(text.substr(0, blank)));
    return std::pair{handle, text.substr(blank + 1)};
  }();
  return job;
}

}  // namespace

WriterProcess::WriterProcess(const std::string& job) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
  // Only the writing end goes to the writer.
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  reports_ = readEnd;

  std::vector<wchar_t> self(MAX_PATH * 4);
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::wstring commandLine =
      L"\"" + std::wstring(self.begin(), self.end()) + L"\" " + PathFromUtf8(filter).wstring();

  const std::string variable =
      std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd)) + " " + job;
  ::SetEnvironmentVariableW(kJobVariable, PathFromUtf8(variable).wstring().c_str());
  // The writer runs this test whatever share of the tests this process runs: GoogleTest's
  // sharding, which it would inherit, could leave the test to another shard.
  ::SetEnvironmentVariableW(L"GTEST_TOTAL_SHARDS", nullptr);
  ::SetEnvironmentVariableW(L"GTEST_SHARD_INDEX", nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  ::SetEnvironmentVariableW(kJobVariable, nullptr);
  // The writer holds the writing end now: the pipe ends when the writer does.
  ::CloseHandle(writeEnd);
}

WriterProcess::~WriterProcess() {
  if (process_ != nullptr) {
    if (::WaitForSingleObject(Handle(process_), 0) == WAIT_TIMEOUT) Kill();
    ::CloseHandle(Handle(process_));
  }
  if (reports_ != nullptr) ::CloseHandle(Handle(reports_));
}

// Blocks until four bytes are in, since a pipe may deliver them in pieces. If the pipe ends first
// the result is nullopt, and a number cut short is dropped.
std::optional<std::uint32_t> WriterProcess::NextReport() {
  unsigned char bytes[4];
  DWORD got = 0;
  while (got < sizeof bytes) {
    DWORD piece = 0;
    if (!::ReadFile(Handle(reports_), bytes + got, sizeof bytes - got, &piece, nullptr) ||
        piece == 0) {
      return std::nullopt;
    }
    got += piece;
  }
  return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                    static_cast<std::uint32_t>(bytes[3]) << 24);
}

// A child that had already ended keeps its own exit code, which is then returned instead of
// kKilled.
std::uint32_t WriterProcess::Kill() {
  ::TerminateProcess(Handle(process_), kKilled);
  return Wait();
}

std::uint32_t WriterProcess::Wait() {
  DWORD exitCode = 0;
  ::WaitForSingleObject(Handle(process_), INFINITE);
  ::GetExitCodeProcess(Handle(process_), &exitCode);
  return exitCode;
}

std::optional<std::string> WriterJob() {
  const auto& job = JobOfThisProcess();
  if (!job) return std::nullopt;
  return job->second;
}

bool Report(std::uint32_t number) {
  const auto& job = JobOfThisProcess();
  // Lowest byte first, as NextReport puts them together: 300 goes out as 44, 1, 0, 0.
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
      static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
  DWORD written = 0;
  return job && ::WriteFile(job->first, bytes, sizeof bytes, &written, nullptr) &&
         written == sizeof bytes;
}

}  // namespace quindle::testing
