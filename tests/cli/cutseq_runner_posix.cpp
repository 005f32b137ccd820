// Runs cutseq on POSIX systems: forked, with its output in files.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"

namespace quindle::testing {
namespace {

int OpenCapture(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

CutseqRun RunCutseq(const std::vector<std::string>& arguments, Privileges privileges) {
  TempDir capture;
  const std::filesystem::path outPath = capture / "stdout";
  const std::filesystem::path errPath = capture / "stderr";

  // An unprivileged user may be unable to reach the build tree (a checkout in root's own home
  // folder, say), so a dropped run executes a copy of the program in a folder everyone can enter.
  std::optional<TempDir> reachableCopy;
  std::filesystem::path program = CUTSEQ_PATH;
  if (privileges == Privileges::Dropped) {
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

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = OpenCapture(outPath);
    const int err = OpenCapture(errPath);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    if (privileges == Privileges::Dropped && !DropRootPrivileges()) ::_exit(126);
    ::execv(argvPointers[0], argvPointers.data());
    ::_exit(127);
  }
  CutseqRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

}  // namespace quindle::testing
