// Inputs that are not regular files, and outputs to standard output: pipes, FIFOs, "-". On
// Windows the pipes are the system's own, between cutseq.exe and the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// The string is built from the iterator range, so its length comes from the bytes and a zero among
// them does not end it. Piped inputs and captured outputs are strings, while tables and packages
// are kept as Bytes.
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
    WriteFileBytes(package, packageBytes);
    Bytes trailing = packageBytes;
    trailing.insert(trailing.end(), {1, 2, 3});
    WriteFileBytes(trailingPackage, trailing);
    testing::ObjectIdFileContent content;
    content.objectNames[5 - 1] = {"Ferry Bell", "Mill Wheel", "Loom"};
    objectBytes = testing::ObjectIdFileBytes(content);
    WriteFileBytes(objects, objectBytes);
#ifndef _WIN32
    // A package name that leads to standard input, as a package through a pipe is named.
    fs::create_symlink("/dev/stdin", pipedPackage);
#endif
  }

  // The table's and the package's documents as "list --json" writes them, made when a test
  // first asks for them: a run of the program costs much under Wine, and most tests need none.
  const fs::path& Document() {
    // Empty text stands for "not listed yet", so the program runs once for both Document() and
    // DocumentText(). A run that printed nothing would be tried again at the next call.
    if (documentText.empty()) documentText = Listed(table, document);
    return document;
  }
  // Calls Document() first, since that is what fills documentText; the reference stays good as
  // long as the fixture does.
  const std::string& DocumentText() {
    Document();
    return documentText;
  }
  const fs::path& PackageDocument() {
    // Here the file itself is the mark that the listing was made, as no test needs its text.
    // Listed() writes the file even after a failed run, so a failure is reported once and not
    // repeated.
    if (!fs::exists(packageDocument)) Listed(package, packageDocument);
    return packageDocument;
  }

  TempDir dir;
  fs::path table = dir / "cutseq.bin";
  fs::path package = dir / "cutseq.pak";
  fs::path objects = dir / "objects.dat";
  fs::path document = dir / "cutseq.json";
  fs::path packageDocument = dir / "package.json";
  fs::path pipedPackage = dir / "piped.pak";
  // A package with bytes after its stream, which unpack writes only when told to.
  fs::path trailingPackage = dir / "trailing.pak";
  Bytes tableBytes;
  Bytes packageBytes;
  std::string objectBytes;

 private:
  // Uses EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
  // returns void. After a failed run the caller goes on with whatever text was printed.
  static std::string Listed(const fs::path& file, const fs::path& into) {
    const CutseqRun listed = RunCutseq({"list", file.string(), "--json"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    WriteFileBytes(into, listed.out);
    return listed.out;
  }

  std::string documentText;
};

// The name of standard input as a path: /dev/stdin, and on Windows, which has no such name, "-".
#ifdef _WIN32
const std::string kStandardInputPath = "-";
// What "check" calls its input in its output: "-" is shown in words, while a path such as
// /dev/stdin is shown as it was given.
const std::string kStandardInputShown = "standard input";
#else
const std::string kStandardInputPath = "/dev/stdin";
const std::string kStandardInputShown = "/dev/stdin";
#endif

TEST_F(StreamsTest, AnInputThroughAPipeReadsAsItsFileDoes) {
  const std::string packageText = ReadFileBytes(package);
  struct Case {
    const char* name;
    std::vector<std::string> fromFile;
    std::vector<std::string> fromPipe;
    std::string piped;
    std::string pipeName;  // the name that the output gives the piped input
    fs::path file;
  };
  std::vector<Case> cases = {
      {"list -",
       {"list", table.string()},
       {"list", "-"},
       Text(tableBytes),
       "standard input",
       table},
      {"list /dev/stdin --json",
       {"list", table.string(), "--json"},
       {"list", kStandardInputPath, "--json"},
       Text(tableBytes),
       "",
       {}},
      {"list --objects -",
       {"list", table.string(), "--objects", objects.string()},
       {"list", table.string(), "--objects", "-"},
       objectBytes,
       "",
       {}},
      {"check /dev/stdin",
       {"check", table.string()},
       {"check", kStandardInputPath},
       Text(tableBytes),
       kStandardInputShown,
       table},
      {"objects -",
       {"objects", objects.string()},
       {"objects", "-"},
       objectBytes,
       "standard input",
       objects},
      {"unpack /dev/stdin",
       {"unpack", package.string(), "-o", "-"},
       {"unpack", kStandardInputPath, "-o", "-"},
       packageText,
       "",
       {}},
      {"pack -",
       {"pack", table.string(), "-o", "-"},
       {"pack", "-", "-o", "-"},
       Text(tableBytes),
       "",
       {}},
      {"build -",
       {"build", Document().string(), "-o", "-"},
       {"build", "-", "-o", "-"},
       DocumentText(),
       "",
       {}},
  };
  // A package is told by its name, and Windows has no name that leads to standard input: there a
  // package goes through a pipe only to unpack.
#ifndef _WIN32
  cases.push_back({"check a package",
                   {"check", package.string()},
                   {"check", pipedPackage.string()},
                   packageText,
                   pipedPackage.string(),
                   package});
  cases.push_back({"list a package",
                   {"list", package.string()},
                   {"list", pipedPackage.string()},
                   packageText,
                   pipedPackage.string(),
                   package});
#endif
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

  // Bytes after the stream are read through the pipe too, and warned of as from the file.
  const std::string trailingText = ReadFileBytes(trailingPackage);
  const CutseqRun fromFile =
      RunCutseq({"unpack", trailingPackage.string(), "-o", "-", "--as-viewer-reads"},
                CutseqStreams{.output = StandardOutput::Pipe});
  const CutseqRun fromPipe =
      RunCutseq({"unpack", kStandardInputPath, "-o", "-", "--as-viewer-reads"},
                CutseqStreams{.pipedInput = trailingText, .output = StandardOutput::Pipe});
  EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
  EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
  EXPECT_EQ(fromFile.out, Text(tableBytes));
  EXPECT_EQ(fromPipe.out, Text(tableBytes));
  EXPECT_EQ(fromFile.err, "cutseq: warning: " + trailingPackage.string() +
                              ": package: 3 bytes follow the end of the compressed stream; they "
                              "are ignored\n");
  EXPECT_EQ(fromPipe.err, Replaced(fromFile.err, trailingPackage.string(), kStandardInputShown));
  EXPECT_EQ(ReadFileBytes(trailingPackage), trailingText);
}

TEST_F(StreamsTest, AFifoWithoutWriterFailsAtOnceSayingSo) {
#ifdef _WIN32
  GTEST_SKIP() << "a named pipe exists only while its server holds it, and a program that opens "
                  "one reads what the server writes: Windows has no pipe to open without a writer";
#else
  const fs::path fifoTable = dir / "fifo.bin";
  const fs::path fifoPackage = dir / "fifo.pak";
  for (const fs::path& fifo : {fifoTable, fifoPackage}) {
    ASSERT_TRUE(testing::MakeFifo(fifo));
  }
  const fs::path out = dir / "out";
  const struct {
    std::vector<std::string> arguments;
    std::string input;  // as the message names it
  } cases[] = {
      {{"list", fifoTable.string()}, fifoTable},
      {{"list", fifoPackage.string(), "--json"}, fifoPackage},
      {{"check", fifoPackage.string()}, fifoPackage},
      {{"check", table.string(), "--objects", fifoTable.string()}, fifoTable},
      {{"unpack", fifoPackage.string(), "-o", out.string()}, fifoPackage},
      {{"pack", fifoTable.string(), "-o", out.string()}, fifoTable},
      {{"objects", fifoTable.string()}, fifoTable},
      {{"build", fifoTable.string(), "-o", out.string()}, fifoTable},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    const CutseqRun run = RunCutseq(each.arguments);
    ASSERT_FALSE(run.timedOut);
    // check's failures end with 2, since its 1 says that it found something.
    EXPECT_EQ(run.exitCode, each.arguments.front() == "check" ? 2 : 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr("cannot read " + each.input + ": no program wrote anything to it"));
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_TRUE(fs::is_fifo(fifoTable));
  EXPECT_TRUE(fs::is_fifo(fifoPackage));
#endif
}

// A pipe whose writer closes it without a byte is read as one that no program wrote to.
TEST_F(StreamsTest, APipeClosedWithoutAByteFailsSayingSo) {
  // An empty string still means a pipe, one that is closed with nothing written.
  const CutseqRun empty = RunCutseq({"list", "-"}, CutseqStreams{.pipedInput = ""});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "cutseq: cannot read standard input: no program wrote anything to it\n");
}

// "cutseq build - -o doc.json < doc.json" would replace the document that it reads: standard
// input redirected from the output's own file is refused as every other name of it is, and the
// file stays as it was; another output is written as usual.
TEST_F(StreamsTest, AnOutputThatStandardInputComesFromIsRefused) {
  // A hard link is a second name of equal standing, so neither comparing nor resolving the paths
  // shows that both are one file; the program has to compare the files themselves.
  const fs::path documentLink = dir / "document-link.json";
  fs::create_hard_link(Document(), documentLink);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    fs::path input;
    fs::path output;
    // The word that the message uses for the input: "build" reads a document, the other commands
    // an input.
    std::string role;
  } cases[] = {
      {"build", {"build", "-", "-o", Document().string()}, document, document, "document"},
      {"build, the file's other name",
       {"build", "-", "-o", documentLink.string()},
       document,
       documentLink,
       "document"},
      {"pack", {"pack", "-", "-o", table.string()}, table, table, "input"},
      {"unpack", {"unpack", "-", "-o", package.string()}, package, package, "input"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string before = ReadFileBytes(each.input);
    const CutseqRun run = RunCutseq(each.arguments, CutseqStreams{.inputFile = each.input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: cannot write " + each.output.string() + ": it is the " + each.role +
                           " being read, and cutseq never changes its inputs\n");
    EXPECT_EQ(ReadFileBytes(each.input), before);
  }
  // The counterpart to the refusals: redirected input alone is no reason to refuse, as long as the
  // output is another file.
  const fs::path other = dir / "other.pak";
  const CutseqRun packed =
      RunCutseq({"pack", "-", "-o", other.string()}, CutseqStreams{.inputFile = table});
  EXPECT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_EQ(ReadBytes(other), packageBytes);
}

// "cutseq unpack a.pak -o - >> a.pak" would append to the package that it reads: standard
// output appended onto the input, under its name, another name or as standard input, is refused
// as cat refuses it, and the input stays as it was; appended onto another file, it is written.
TEST_F(StreamsTest, AStandardOutputAppendedOntoTheInputIsRefused) {
  const fs::path packageLink = dir / "package-link.pak";
  fs::create_hard_link(package, packageLink);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<fs::path> inputFile;
    fs::path appendedTo;
    std::string named;  // the input as the message names it
  } cases[] = {
      {"unpack", {"unpack", package.string(), "-o", "-"}, {}, package, package.string()},
      {"unpack, the file's other name",
       {"unpack", package.string(), "-o", "-"},
       {},
       packageLink,
       package.string()},
      {"pack", {"pack", table.string(), "-o", "-"}, {}, table, table.string()},
      {"pack from standard input", {"pack", "-", "-o", "-"}, table, table, "standard input"},
      {"build", {"build", Document().string(), "-o", "-"}, {}, document, document.string()},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string before = ReadFileBytes(each.appendedTo);
    const CutseqRun run =
        RunCutseq(each.arguments,
                  CutseqStreams{.inputFile = each.inputFile, .appendedOutput = each.appendedTo});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: " + each.named + ": input file is output file\n");
    EXPECT_EQ(ReadFileBytes(each.appendedTo), before);
  }
  const fs::path other = dir / "other.bin";
  WriteFileBytes(other, std::string("old"));
  const CutseqRun unpacked =
      RunCutseq({"unpack", package.string(), "-o", "-"}, CutseqStreams{.appendedOutput = other});
  EXPECT_EQ(unpacked.exitCode, 0) << unpacked.err;
  EXPECT_EQ(ReadFileBytes(other), "old" + Text(tableBytes));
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
      {"unpack", {"unpack", package.string(), "-o", "-"}, {}, tableBytes},
      {"pack", {"pack", table.string(), "-o", "-"}, {}, packageBytes},
      {"build a table", {"build", Document().string(), "-o", "-"}, {}, tableBytes},
      {"build a package",
       {"build", PackageDocument().string(), "-o", "-", "--package"},
       {},
       packageBytes},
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

#ifdef _WIN32
// The null device by its own name: a bare "NUL" is refused as a name that Windows keeps for it.
const std::string kNullDevice = R"(\\.\NUL)";
#else
const std::string kNullDevice = "/dev/null";
#endif

TEST_F(StreamsTest, DevNullTakesAnyOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"unpack", package.string(), "-o", kNullDevice},
        std::vector<std::string>{"pack", table.string(), "-o", kNullDevice},
        std::vector<std::string>{"build", Document().string(), "-o", kNullDevice}}) {
    SCOPED_TRACE(arguments.front());
    const CutseqRun run = RunCutseq(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Joined, so that one check shows both streams to be empty.
    EXPECT_EQ(run.out + run.err, "");
#ifndef _WIN32
    // An output put in place by renaming a temporary file could replace the device with a regular
    // file where the user has the rights to do so.
    EXPECT_TRUE(fs::is_character_file(kNullDevice));
#endif
  }
}

TEST_F(StreamsTest, AStandardOutputThatNobodyReadsIsReportedInOneLine) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"unpack", package.string(), "-o", "-"},
        std::vector<std::string>{"pack", table.string(), "-o", "-"},
        std::vector<std::string>{"build", Document().string(), "-o", "-"}}) {
    SCOPED_TRACE(arguments.front());
    const CutseqRun run =
        RunCutseq(arguments, CutseqStreams{.output = StandardOutput::PipeWithoutReader});
    // On POSIX systems, writing to a pipe without a reader raises SIGPIPE, which by default ends a
    // process without a word. An exit code of 1 together with the message shows that the program
    // met the failed write itself.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: cannot write standard output: no program is reading from it\n");
  }
}

}  // namespace
}  // namespace quindle
