// The tool's commands run in-process, on streams the test owns.

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cutseq.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// An output that takes nothing, like a full disk behind standard output.
class RefusingBuffer final : public std::streambuf {
 protected:
  // The buffer sets up no put area, so the first character written already arrives here; the eof
  // returned makes the stream go bad, which is how the commands can notice the failure.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

struct InProcessRun {
  int exitCode;
  std::string err;
};

// Puts the program's name in front, as cli::RunCutseq expects, and collects the errors. The caller
// supplies out, so that a test can pass a stream that refuses every write.
InProcessRun RunCutseq(std::vector<std::string> arguments, std::ostream& out) {
  arguments.insert(arguments.begin(), "cutseq");
  std::ostringstream err;
  const int exitCode = cli::RunCutseq(arguments, out, err);
  return {exitCode, err.str()};
}

class InProcessTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the folder and both paths are ready when
  // the files are written.
  InProcessTest() {
    WriteFileBytes(table_, testing::SampleTable(kTableEntryCount, 2).bytes());
    WriteFileBytes(objects_, testing::ObjectIdFileBytes(testing::ObjectIdFileContent{}));
  }

  // Commands that print, each with the arguments it is given here.
  std::vector<std::vector<std::string>> PrintingCommands() const {
    // Nothing writes store.reg, so settings runs here on a store that has no file yet.
    return {{"list", table_.string()},
            {"list", table_.string(), "--json"},
            {"check", table_.string()},
            {"objects", objects_.string()},
            {"objects", objects_.string(), "--json"},
            {"settings", "--store", (dir_ / "store.reg").string()}};
  }

  // Has to stay above the two paths: members are initialised in the order of their declaration,
  // and both are built from it.
  TempDir dir_;
  std::filesystem::path table_ = dir_ / "cutseq.bin";
  std::filesystem::path objects_ = dir_ / "objects.dat";
};

TEST_F(InProcessTest, EveryCommandWritesOnlyToTheStreamsItIsGiven) {
  for (const auto& arguments : PrintingCommands()) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const InProcessRun run = RunCutseq(arguments, out);
    // Fetching the text also ends the capture, so both streams are restored before the checks that
    // follow report anything.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Shows that the command did print, and so that the empty captures above mean something.
    EXPECT_FALSE(out.str().empty());
  }
}

TEST_F(InProcessTest, AnOutputThatCannotBeWrittenFailsWithOneLine) {
  for (const auto& arguments : PrintingCommands()) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    // Made anew for each command, because a stream that has gone bad stays bad; declared before
    // the stream that points to it, so that it is destroyed after it.
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    const InProcessRun run = RunCutseq(arguments, out);
    // check's 1 says that it found something, so its failures end with 2.
    EXPECT_EQ(run.exitCode, arguments[0] == "check" ? 2 : 1);
    EXPECT_EQ(run.err, "cutseq: cannot write the standard output\n");
  }
}

// diff ends with 1 when the two differ, so its failures end with 2.
TEST_F(InProcessTest, DiffReportsAnOutputThatCannotBeWrittenWithTwo) {
  const std::filesystem::path other = dir_ / "other.bin";
  WriteFileBytes(other, testing::SampleTable(kTableEntryCount, 3).bytes());
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> arguments{"diff", table_.string(), other.string()};
    if (json) arguments.emplace_back("--json");
    std::ostringstream written;
    // The run with a working output comes first: its 1 proves that the two tables differ, so the 2
    // below can only come from the refused output.
    EXPECT_EQ(RunCutseq(arguments, written).exitCode, 1);
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    const InProcessRun run = RunCutseq(arguments, out);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "cutseq: cannot write the standard output\n");
  }
}

}  // namespace
}  // namespace quindle
