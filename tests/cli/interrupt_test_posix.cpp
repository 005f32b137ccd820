// cutseq interrupted while it writes an output: the temporary file that the output is written to
// goes, the output stays as it was, and the program ends as the interrupt ends a program.
//
// The program is traced (ptrace) and stopped on its first write into its temporary file, so that
// the interrupt comes while the write is in progress, at the same point on every run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::string_view kTemporaryPrefix = ".quindle-";

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool IsWriteCall(std::uint64_t call) {
  return call == SYS_write || call == SYS_pwrite64 || call == SYS_writev || call == SYS_pwritev ||
         call == SYS_pwritev2;
}

// The name of the file that descriptor of process is open on.
std::string OpenFileName(pid_t process, std::uint64_t descriptor) {
  std::error_code error;
  const fs::path target = fs::read_symlink(
      "/proc/" + std::to_string(process) + "/fd/" + std::to_string(descriptor), error);
  return error ? std::string() : target.filename().string();
}

struct InterruptedRun {
  std::string problem;            // what kept the run from going as planned
  std::string writtenTo;          // the temporary file that the program was writing to
  std::set<std::string> atWrite;  // the output's folder while the program was stopped there
  int status = 0;                 // the program's wait status
};

InterruptedRun Problem(std::string what) {
  InterruptedRun run;
  run.problem = std::move(what);
  return run;
}

// Runs cutseq with arguments, stopped at the entry of its first write into a temporary file
// in folder, where it is sent interrupt and let go. With ignored, the program starts with the
// interrupt ignored, as nohup and a shell's background jobs start it.
InterruptedRun InterruptAtFirstWrite(const std::vector<std::string>& arguments, int interrupt,
                                     bool ignored, const fs::path& folder) {
  InterruptedRun run;
  std::vector<std::string> words = {CUTSEQ_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) return Problem("cannot fork: " + std::string(std::strerror(errno)));
  if (child == 0) {
    constexpr unsigned kSecondsAllowed = 60;  // far longer than any run takes
    ::alarm(kSecondsAllowed);
    if (ignored) ::signal(interrupt, SIG_IGN);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    ::raise(SIGSTOP);
    ::execv(argv[0], argv.data());
    ::_exit(126);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    return Problem("the program did not stop to be traced (status " + std::to_string(status) + ")");
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  int signalToPass = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, signalToPass);
    signalToPass = 0;
    if (::waitpid(child, &status, 0) != child) return Problem("lost the program");
    if (!WIFSTOPPED(status)) {
      run.problem = "the program ended before it wrote a temporary file (status " +
                    std::to_string(status) + ")";
      return run;
    }
    const int stop = WSTOPSIG(status);
    if (stop != (SIGTRAP | 0x80)) {
      // A signal for the program is passed on; the stops of the tracing itself are not.
      if (stop != SIGTRAP && stop != SIGSTOP) signalToPass = stop;
      continue;
    }
    __ptrace_syscall_info call{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) <= 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return Problem("cannot read the program's system call");
    }
    if (call.op != PTRACE_SYSCALL_INFO_ENTRY || !IsWriteCall(call.entry.nr)) continue;
    const std::string name = OpenFileName(child, call.entry.args[0]);
    if (!name.starts_with(kTemporaryPrefix)) continue;
    run.writtenTo = name;
    run.atWrite = NamesIn(folder);
    break;
  }
  ::kill(child, interrupt);  // comes when the write returns
  ::ptrace(PTRACE_DETACH, child, nullptr, 0);
  if (::waitpid(child, &status, 0) != child) run.problem = "lost the program";
  run.status = status;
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
  for (const int interrupt : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool outputExists : {true, false}) {
      SCOPED_TRACE(std::string(::strsignal(interrupt)) +
                   (outputExists ? ", over an output" : ", no output before"));
      const fs::path output = dir / "out.bin";
      fs::remove(output);
      if (outputExists) WriteFileBytes(output, oldOutput);
      const std::set<std::string> before = NamesIn(dir.path());

      const InterruptedRun run =
          InterruptAtFirstWrite({"unpack", package.string(), "-o", output.string()}, interrupt,
                                /*ignored=*/false, dir.path());
      ASSERT_EQ(run.problem, "");
      // The write was in progress: its temporary file was there beside the output.
      EXPECT_TRUE(run.atWrite.contains(run.writtenTo)) << run.writtenTo;
      // Ended by the interrupt, as a program that does not handle it: a shell shows 128 plus its
      // number (130 for SIGINT).
      ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
      EXPECT_EQ(WTERMSIG(run.status), interrupt);
      EXPECT_EQ(NamesIn(dir.path()), before);
      if (outputExists) {
        EXPECT_EQ(ReadFileBytes(output), oldOutput);
      }
    }
  }
}

TEST_F(InterruptTest, AnInterruptThatTheProgramIgnoresLetsTheWriteFinish) {
  const fs::path output = dir / "out.bin";
  WriteFileBytes(output, "the output as it was");
  const InterruptedRun run = InterruptAtFirstWrite(
      {"unpack", package.string(), "-o", output.string()}, SIGHUP, /*ignored=*/true, dir.path());
  ASSERT_EQ(run.problem, "");
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(testing::ReadBytes(output), tableBytes);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"cutseq.pak", "out.bin"}));
}

}  // namespace
}  // namespace quindle
