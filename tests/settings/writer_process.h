#pragma once

// Writer processes for the store's fault tests on Windows, which cannot fork: this test program
// started again on the running test, told its job through its environment, reporting each
// change whose call returned through a pipe, and ended at any moment with TerminateProcess.

#include <cstdint>
#include <optional>
#include <string>

namespace quindle::testing {

class WriterProcess {
 public:
  // Starts this program again on the running test, with job for WriterJob() to give.
  explicit WriterProcess(const std::string& job);
  ~WriterProcess();
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // The next number that the writer reported; nullopt once it has ended and all are read.
  std::optional<std::uint32_t> NextReport();
  // Ends the writer at once, wherever it is, and waits for it; its exit code, kKilled when it
  // was still running.
  std::uint32_t Kill();
  // Waits for the writer to end by itself; its exit code.
  std::uint32_t Wait();

  static constexpr std::uint32_t kKilled = 137;

 private:
  void* process_ = nullptr;
  void* reports_ = nullptr;  // the pipe's reading end
};

// In a writer process, its job; nullopt in the test program itself.
std::optional<std::string> WriterJob();
// In a writer process, reports a number to the test; false when the test has gone.
bool Report(std::uint32_t number);

}  // namespace quindle::testing
