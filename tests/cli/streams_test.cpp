// Inputs that are not regular files, and outputs to standard output: pipes, FIFOs, "-".

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cutscene/table_kind.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::CutseqRun;
using testing::CutseqStreams;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ReadBytes;
using testing::ReadFileBytes;
using testing::Replaced;
using testing::RunCutseq;
using testing::StandardOutput;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class StreamsTest : public ::testing::Test {
 protected:
  StreamsTest() {
    // Bytes after the records that a text mode would change (CR LF, ^Z, a zero) are carried
    // through every pipe unchanged.
    testing::TableBuilder builder = testing::SampleTable(kPackageRecordCount, 3);
    builder.Patch(builder.size(), Bytes{'\r', '\n', 0x1A, 0, 0xFF, '\n'});
    tableBytes = builder.bytes();
    packageBytes = testing::PackageOf(tableBytes, 9);
    WriteFileBytes(table, tableBytes);
    Bytes trailing = packageBytes;
    trailing.insert(trailing.end(), {1, 2, 3});
    WriteFileBytes(package, trailing);
    testing::ObjectIdFileContent content;
    content.objectNames[5 - 1] = {"Ferry Bell", "Mill Wheel", "Loom"};
    objectBytes = testing::ObjectIdFileBytes(content);
    WriteFileBytes(objects, objectBytes);
    const CutseqRun listed = RunCutseq({"list", table.string(), "--json"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    documentText = listed.out;
    WriteFileBytes(document, documentText);
    const CutseqRun listedPackage = RunCutseq({"list", package.string(), "--json"});
    EXPECT_EQ(listedPackage.exitCode, 0) << listedPackage.err;
    WriteFileBytes(packageDocument, listedPackage.out);
    // A package name that leads to standard input, as a package through a pipe is named.
    fs::create_symlink("/dev/stdin", pipedPackage);
  }

  TempDir dir;
  fs::path table = dir / "cutseq.bin";
  fs::path package = dir / "cutseq.pak";
  fs::path objects = dir / "objects.dat";
  fs::path document = dir / "cutseq.json";
  fs::path packageDocument = dir / "package.json";
  fs::path pipedPackage = dir / "piped.pak";
  Bytes tableBytes;
  Bytes packageBytes;
  std::string objectBytes;
  std::string documentText;
};

TEST_F(StreamsTest, AnInputThroughAPipeReadsAsItsFileDoes) {
  const std::string packageText = ReadFileBytes(package);
  const struct {
    const char* name;
    std::vector<std::string> fromFile;
    std::vector<std::string> fromPipe;
    std::string piped;
    std::string pipeName;  // the name that the output gives the piped input
    fs::path file;
  } cases[] = {
      {"list -", {"list", table}, {"list", "-"}, Text(tableBytes), "standard input", table},
      {"list /dev/stdin --json",
       {"list", table, "--json"},
       {"list", "/dev/stdin", "--json"},
       Text(tableBytes),
       "",
       {}},
      {"list --objects -",
       {"list", table, "--objects", objects},
       {"list", table, "--objects", "-"},
       objectBytes,
       "",
       {}},
      {"check /dev/stdin",
       {"check", table},
       {"check", "/dev/stdin"},
       Text(tableBytes),
       "/dev/stdin",
       table},
      {"check a package",
       {"check", package},
       {"check", pipedPackage},
       packageText,
       pipedPackage.string(),
       package},
      {"list a package",
       {"list", package},
       {"list", pipedPackage},
       packageText,
       pipedPackage.string(),
       package},
      {"objects -", {"objects", objects}, {"objects", "-"}, objectBytes, "standard input", objects},
      {"unpack /dev/stdin",
       {"unpack", package, "-o", "-"},
       {"unpack", "/dev/stdin", "-o", "-"},
       packageText,
       "",
       {}},
      {"pack -", {"pack", table, "-o", "-"}, {"pack", "-", "-o", "-"}, Text(tableBytes), "", {}},
      {"build -", {"build", document, "-o", "-"}, {"build", "-", "-o", "-"}, documentText, "", {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CutseqRun fromFile =
        RunCutseq(each.fromFile, CutseqStreams{.output = StandardOutput::Pipe});
    const CutseqRun fromPipe = RunCutseq(
        each.fromPipe, CutseqStreams{.pipedInput = each.piped, .output = StandardOutput::Pipe});
    EXPECT_EQ(fromPipe.err, "");
    EXPECT_EQ(fromFile.err, "");
    EXPECT_EQ(fromPipe.exitCode, fromFile.exitCode);
    ASSERT_FALSE(fromFile.out.empty());
    const std::string expected = each.file.empty()
                                     ? fromFile.out
                                     : Replaced(fromFile.out, each.file.string(), each.pipeName);
    EXPECT_EQ(fromPipe.out, expected);
  }
  EXPECT_EQ(ReadBytes(table), tableBytes);
  EXPECT_EQ(ReadFileBytes(package), packageText);
  EXPECT_EQ(ReadFileBytes(objects), objectBytes);
}

TEST_F(StreamsTest, AFifoWithoutWriterFailsAtOnceSayingSo) {
  const fs::path fifoTable = dir / "fifo.bin";
  const fs::path fifoPackage = dir / "fifo.pak";
  for (const fs::path& fifo : {fifoTable, fifoPackage}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  }
  const fs::path out = dir / "out";
  const struct {
    std::vector<std::string> arguments;
    std::string input;  // as the message names it
  } cases[] = {
      {{"list", fifoTable}, fifoTable},
      {{"list", fifoPackage, "--json"}, fifoPackage},
      {{"check", fifoPackage}, fifoPackage},
      {{"check", table, "--objects", fifoTable}, fifoTable},
      {{"unpack", fifoPackage, "-o", out}, fifoPackage},
      {{"pack", fifoTable, "-o", out}, fifoTable},
      {{"objects", fifoTable}, fifoTable},
      {{"build", fifoTable, "-o", out}, fifoTable},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    const CutseqRun run = RunCutseq(each.arguments);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr("cannot read " + each.input + ": no program wrote anything to it"));
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_TRUE(fs::is_fifo(fifoTable));
  EXPECT_TRUE(fs::is_fifo(fifoPackage));

  // A pipe whose writer closes it without a byte is the same.
  const CutseqRun empty = RunCutseq({"list", "-"}, CutseqStreams{.pipedInput = ""});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "cutseq: cannot read standard input: no program wrote anything to it\n");
}

TEST_F(StreamsTest, TablesAndPackagesGoToStandardOutputByteForByte) {
  testing::TableBuilder large = testing::FullTable();
  Bytes tail(300'000);
  for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(i * 7);
  large.Patch(large.size(), tail);
  const Bytes largeTable = large.bytes();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> piped;
    Bytes expected;
  } cases[] = {
      {"unpack", {"unpack", package, "-o", "-"}, {}, tableBytes},
      {"pack", {"pack", table, "-o", "-"}, {}, packageBytes},
      {"build a table", {"build", document, "-o", "-"}, {}, tableBytes},
      {"build a package", {"build", packageDocument, "-o", "-", "--package"}, {}, packageBytes},
      {"unpack from a pipe to a pipe",
       {"unpack", "-", "-o", "-"},
       ReadFileBytes(package),
       tableBytes},
      {"pack from a pipe to a pipe, more than a pipe holds at once",
       {"pack", "-", "-o", "-"},
       Text(largeTable),
       testing::PackageOf(largeTable, 9)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CutseqRun run = RunCutseq(
        each.arguments, CutseqStreams{.pipedInput = each.piped, .output = StandardOutput::Pipe});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Text(each.expected));
  }
}

TEST_F(StreamsTest, DevNullTakesAnyOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"unpack", package, "-o", "/dev/null"},
        std::vector<std::string>{"pack", table, "-o", "/dev/null"},
        std::vector<std::string>{"build", document, "-o", "/dev/null"}}) {
    SCOPED_TRACE(arguments.front());
    const CutseqRun run = RunCutseq(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

TEST_F(StreamsTest, AStandardOutputThatNobodyReadsIsReportedInOneLine) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"unpack", package, "-o", "-"},
        std::vector<std::string>{"pack", table, "-o", "-"},
        std::vector<std::string>{"build", document, "-o", "-"}}) {
    SCOPED_TRACE(arguments.front());
    const CutseqRun run =
        RunCutseq(arguments, CutseqStreams{.output = StandardOutput::PipeWithoutReader});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: cannot write standard output: no program is reading from it\n");
  }
}

}  // namespace
}  // namespace quindle
