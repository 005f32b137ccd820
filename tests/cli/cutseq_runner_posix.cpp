// Runs cutseq on POSIX systems: forked, with its output in files or pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <optional>

#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"

namespace quindle::testing {
namespace {

// A run that has not ended by then waits for something that will never come (a FIFO's writer,
// say): it is ended, so that the test fails instead of hanging. No run comes near it.
constexpr unsigned kRunLimitSeconds = 60;

int OpenCapture(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// A pipe whose two ends close themselves.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_CLOEXEC) != 0) ends_ = {-1, -1};
  }
  ~Pipe() {
    CloseReadEnd();
    CloseWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }
  void CloseReadEnd() { Close(ends_[0]); }
  void CloseWriteEnd() { Close(ends_[1]); }

 private:
  static void Close(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  std::array<int, 2> ends_{};
};

// Writes bytes into a pipe from a process of its own and ends it, as "cat file |" would: a
// program that stops reading ends the writer with SIGPIPE, not the test.
pid_t StartWriter(const std::string& bytes, Pipe& input, Pipe* output) {
  const pid_t writer = ::fork();
  if (writer != 0) return writer;
  input.CloseReadEnd();
  if (output != nullptr) {
    output->CloseReadEnd();
    output->CloseWriteEnd();
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(input.writeEnd(), bytes.data() + done, bytes.size() - done);
    if (written <= 0) ::_exit(1);
    done += static_cast<std::size_t>(written);
  }
  ::_exit(0);
}

std::string ReadToEnd(int fd) {
  std::string bytes;
  std::array<char, std::size_t{64} * 1024> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      bytes.append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

}  // namespace

CutseqRun RunCutseq(const std::vector<std::string>& arguments, const CutseqStreams& streams) {
  TempDir capture;
  const std::filesystem::path outPath = capture / "stdout";
  const std::filesystem::path errPath = capture / "stderr";

  // An unprivileged user may be unable to reach the build tree (a checkout in root's own home
  // folder, say), so a dropped run executes a copy of the program in a folder everyone can enter.
  std::optional<TempDir> reachableCopy;
  std::filesystem::path program = CUTSEQ_PATH;
  if (streams.privileges == Privileges::Dropped) {
    reachableCopy.emplace();
    program = *reachableCopy / "cutseq";
    std::filesystem::copy_file(CUTSEQ_PATH, program);
    std::filesystem::permissions(
        program, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
  }

  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argvPointers;
  argvPointers.reserve(argv.size() + 1);
  for (std::string& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);

  std::optional<Pipe> input;
  if (streams.pipedInput) input.emplace();
  std::optional<Pipe> output;
  if (streams.output != StandardOutput::File) output.emplace();
  if (streams.output == StandardOutput::PipeWithoutReader) output->CloseReadEnd();

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = output ? output->writeEnd()
                    : streams.appendedOutput
                        ? ::open(streams.appendedOutput->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                        : OpenCapture(outPath);
    const int err = OpenCapture(errPath);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    if (input && ::dup2(input->readEnd(), STDIN_FILENO) < 0) ::_exit(126);
    if (streams.inputFile) {
      const int file = ::open(streams.inputFile->c_str(), O_RDONLY | O_CLOEXEC);
      if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) ::_exit(126);
    }
    if (streams.privileges == Privileges::Dropped && !DropRootPrivileges()) ::_exit(126);
    if (streams.addressSpace) {
      const rlimit limit{*streams.addressSpace, *streams.addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::alarm(kRunLimitSeconds);  // kept across execv
    ::execv(argvPointers[0], argvPointers.data());
    ::_exit(127);
  }
  std::optional<pid_t> writer;
  if (input) {
    writer = StartWriter(*streams.pipedInput, *input, output ? &*output : nullptr);
    input.reset();  // the program and the writer hold the ends they need
  }
  CutseqRun run;
  if (output) {
    output->CloseWriteEnd();
    if (output->readEnd() >= 0) run.out = ReadToEnd(output->readEnd());
    output.reset();
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  }
  if (writer && *writer > 0) ::waitpid(*writer, &status, 0);
  if (streams.output == StandardOutput::File && !streams.appendedOutput) {
    run.out = ReadFileBytes(outPath);
  }
  run.err = ReadFileBytes(errPath);
  return run;
}

}  // namespace quindle::testing
