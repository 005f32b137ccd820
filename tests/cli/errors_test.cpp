/*
 * Runs cutseq with missing files, unreadable files, unwritable outputs and wrong arguments, and
 * compares its exit status, standard output and standard error with what is expected. Every test
 * but the last walks a table of cases, each row an argument list that goes to RunCutseq. The files
 * that the rows name are first written into a TempDir of the test's own, which is searched
 * afterwards for outputs that a failed run left behind or changed. Status 2 stands for wrong usage
 * and 1 for a command that failed at its work, except that check gives 2 there too. The last test
 * covers --help and --version.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cutscene/pak.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::CutseqRun;
using ::testing::HasSubstr;
using testing::Lines;
using testing::Privileges;
using testing::ReadBytes;
using testing::RunCutseq;
using ::testing::StartsWith;
using testing::TempDir;
using testing::WriteFileBytes;

// The final line feed is checked by itself, so that the verdict on it does not rest on how Lines
// splits the text. These are EXPECTs, so a malformed message shows all its deviations at once and
// the calling loop goes on to its next row.
void ExpectOneErrorLine(const CutseqRun& run) {
  EXPECT_THAT(run.err, StartsWith("cutseq: "));
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n"));
}

// The missing file is the command's main input in some rows and the --objects file in others; for
// the latter the table itself is present, so that only the objects file can be at fault.
TEST(CutseqErrors, MissingInputFailsAndCreatesNothing) {
  TempDir dir;
  WriteFileBytes(dir / "cutseq.bin", testing::SampleTable(44, 1).bytes());
  const std::string table = (dir / "cutseq.bin").string();
  const std::string out = (dir / "out").string();
  const struct {
    std::vector<std::string> arguments;
    // Looked for in the message and again on disk after the run, so no row may name a file that
    // the test writes.
    fs::path missing;
    std::string reason;
  } cases[] = {
      {{"list", (dir / "none.bin").string()}, dir / "none.bin", "no such file"},
      {{"list", (dir / "none.pak").string()}, dir / "none.pak", "no such file"},
      {{"list", table, "--objects", (dir / "none.dat").string()},
       dir / "none.dat",
       "LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {{"check", (dir / "none.pak").string()}, dir / "none.pak", "no such file"},
      {{"check", table, "--objects", (dir / "none.dat").string()},
       dir / "none.dat",
       "LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {{"unpack", (dir / "none.pak").string(), "-o", out}, dir / "none.pak", "no such file"},
      {{"pack", (dir / "none.bin").string(), "-o", out}, dir / "none.bin", "no such file"},
      {{"objects", (dir / "none.dat").string()},
       dir / "none.dat",
       "LoadObjectIDs -> Can't find Orvane4Objects.dat"},
  };
  for (const auto& each : cases) {
    // The command alone would not tell the rows apart: list stands in three of them, with
    // none.bin, none.pak and none.dat.
    SCOPED_TRACE(each.arguments.front() + " " + each.missing.filename().string());
    const CutseqRun run = RunCutseq(each.arguments);
    // check's failures end with 2, since its 1 says that it found something.
    EXPECT_EQ(run.exitCode, each.arguments.front() == "check" ? 2 : 1);
    EXPECT_EQ(run.out, "");
    ExpectOneErrorLine(run);
    EXPECT_THAT(run.err, HasSubstr(each.reason));
    // Looked for apart from the reason, because the reason for an objects file holds a fixed name:
    // asked for none.dat, it still says Orvane4Objects.dat.
    EXPECT_THAT(run.err, HasSubstr(each.missing.string()));
    EXPECT_FALSE(fs::exists(each.missing));
    // The test never makes out itself, so one found here was left by unpack or pack. The folder is
    // shared by the rows, so a leftover fails the later rows as well; the first one to fail is the
    // one to look at.
    EXPECT_FALSE(fs::exists(out));
  }
}

// A path is user input that messages repeat. A raw line feed in it would split the message in two,
// so the folder that holds all the files here has one in its name, together with the byte 1.
TEST(CutseqErrors, PathsWithControlCharactersStayOnOneLine) {
#ifdef _WIN32
  // The skip returns from the test at run time; the rest is still compiled on Windows and has to
  // stay valid there.
  GTEST_SKIP() << "Windows file names cannot hold control characters";
#endif
  TempDir top;
  const fs::path dir = top / "odd\nfolder\x01";
  // The doubled backslashes make this the printed form: the line feed becomes the two characters
  // \n, and the byte 1 the four characters \x01. The part above the folder is taken as it is, so
  // it must hold nothing that would be escaped.
  const std::string shown = top.path().string() + "/odd\\nfolder\\x01";
  fs::create_directory(dir);
  WriteFileBytes(dir / "cutseq.bin", testing::SampleTable(44, 1).bytes());
  // Used in both tables below: list fails on the offset -8 with an error line, while check reports
  // it for cut-scene 3 on standard output.
  WriteFileBytes(dir / "negative.bin", testing::SampleTable(44, 1).SetEntry(3, -8).bytes());
  WriteFileBytes(dir / "short.pak", Bytes{1, 0, 0, 0});
  WriteFileBytes(dir / "empty.bin", Bytes{});
  WriteFileBytes(dir / "bad.json", std::string("[1]"));
  // The section line lacks its closing bracket, which gives the two settings rows below a store to
  // fail on.
  WriteFileBytes(dir / "store.reg", std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\n"));
  const std::string table = (dir / "cutseq.bin").string();
  const std::string missing = (dir / "none").string();
  const struct {
    std::vector<std::string> arguments;
    std::string named;  // the file the message names, below the folder
  } cases[] = {
      {{"list", missing}, "none"},
      {{"list", (dir / "negative.bin").string()}, "negative.bin"},
      {{"list", (dir / "short.pak").string()}, "short.pak"},
      {{"list", table, "--objects", missing}, "none"},
      {{"check", (dir / "short.pak").string()}, "short.pak"},
      {{"check", missing}, "none"},
      {{"unpack", (dir / "short.pak").string(), "-o", (dir / "out").string()}, "short.pak"},
      {{"pack", (dir / "empty.bin").string(), "-o", (dir / "out").string()}, "empty.bin"},
      {{"pack", table, "-o", (dir / "absent" / "out.pak").string()}, "absent/out.pak"},
      {{"objects", missing}, "none"},
      {{"build", (dir / "bad.json").string(), "-o", (dir / "out").string()}, "bad.json"},
      {{"build", (dir / "bad.json").string(), "-o", (dir / "bad.json").string()}, "bad.json"},
      {{"build", missing, "-o", (dir / "out").string()}, "none"},
      {{"settings", "--store", (dir / "store.reg").string()}, "store.reg"},
      {{"settings", "set-objects-file", "/x.dat", "--store", (dir / "store.reg").string()},
       "store.reg"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    const CutseqRun run = RunCutseq(each.arguments);
    EXPECT_EQ(run.exitCode, each.arguments.front() == "check" ? 2 : 1);
    ExpectOneErrorLine(run);
    // The escaped folder and the rest of the path have to stand together, so a message with the
    // bare file name fails. For the pack row with a missing folder, the text looked for ends in
    // odd\nfolder\x01/absent/out.pak.
    EXPECT_THAT(run.err, HasSubstr(shown + "/" + each.named));
  }
  // Four rows name out as their output, for unpack, pack and build, and each of them has to fail
  // before anything is put there.
  EXPECT_FALSE(fs::exists(dir / "out"));

  // Lines of output that name the file.
  const struct {
    std::vector<std::string> arguments;
    // Compared with the whole first line, not searched for in it, so a change to the wording of
    // these reports has to be made here too.
    std::string firstLine;
  } listings[] = {
      {{"list", table}, shown + "/cutseq.bin: plain table, game version 5, 44 records"},
      {{"check", table}, shown + "/cutseq.bin: nothing to report"},
      {{"check", (dir / "negative.bin").string()},
       shown + "/negative.bin: cut-scene 3: record offset -8 is negative; the viewer cannot read "
               "the table"},
      {{"settings", "--store", (dir / "none.reg").string()},
       shown + "/none.reg: registry store, empty: no file yet"},
  };
  for (const auto& each : listings) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    const CutseqRun run = RunCutseq(each.arguments);
    const auto lines = Lines(run.out);
    // An ASSERT, because front() on an empty vector is undefined; the error text shows why nothing
    // was printed.
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_EQ(lines.front(), each.firstLine);
    for (const std::string& line : lines) {
      EXPECT_THAT(line, ::testing::Not(HasSubstr(dir.string())));
    }
  }
}

// The first two rows aim at an output that exists but may not be replaced, the third at a folder
// that does not exist. All three are held to the same checks, so the locked folder must come
// through each run untouched.
TEST(CutseqErrors, UnwritableOutputFailsAndKeepsTheOldOutput) {
  TempDir dir;
  const Bytes table = testing::SampleTable(44, 1).bytes();
  WriteFileBytes(dir / "cutseq.bin", table);
  WriteFileBytes(dir / "cutseq.pak", testing::PackageOf(table, 9));
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  WriteFileBytes(locked / "old", std::string("old output"));
#ifdef _WIN32
  // No folder bit binds on Windows: the old output itself is read-only, for every user.
  fs::permissions(locked / "old", fs::perms::owner_write, fs::perm_options::remove);
  constexpr Privileges kPrivileges = Privileges::AsIs;
#else
  ::chmod(locked.c_str(), 0555);
  // Mode 0555 takes the right to create or rename entries in the folder, but it does not bind the
  // superuser. Run as root without dropping privileges, the program could replace the old output
  // and the test would fail.
  constexpr Privileges kPrivileges = Privileges::Dropped;
#endif

  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"unpack", {"unpack", (dir / "cutseq.pak").string(), "-o", (locked / "old").string()}},
      {"pack", {"pack", (dir / "cutseq.bin").string(), "-o", (locked / "old").string()}},
      {"no such folder",
       {"pack", (dir / "cutseq.bin").string(), "-o", (dir / "absent" / "out.pak").string()}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CutseqRun run = RunCutseq(each.arguments, kPrivileges);
    EXPECT_EQ(run.exitCode, 1);
    ExpectOneErrorLine(run);
    EXPECT_EQ(testing::ReadFileBytes(locked / "old"), "old output");
    // Counts the entries of the folder: old is the one allowed, and a temporary file left beside
    // it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
  }
  // pack must not create the missing folder for its output.
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

// The table is present and whole, so that the status 2 comes from the arguments and not from a
// file that cannot be read, which would give 1 for list or pack.
TEST(CutseqErrors, UsageErrorsExitWithTwo) {
  TempDir dir;
  WriteFileBytes(dir / "cutseq.bin", testing::SampleTable(44, 1).bytes());
  const std::string table = (dir / "cutseq.bin").string();
  // The first row runs the program with no arguments at all. Of the levels, 10 and -1 lie just
  // outside the range from 0 to 9, and fast is not a number.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show", table},
      {"list"},
      {"list", table, "--colour"},
      {"list", table, "extra"},
      {"list", table, "--objects"},
      {"pack", table},
      {"pack", table, "-o", (dir / "out").string(), "--level", "10"},
      {"pack", table, "-o", (dir / "out").string(), "--level", "-1"},
      {"pack", table, "-o", (dir / "out").string(), "--level", "fast"},
      {"unpack", table},
      {"check"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const CutseqRun run = RunCutseq(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    ExpectOneErrorLine(run);
  }
  // The three rows with a bad --level also name an output; the level has to be refused before that
  // file is created.
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(CutseqErrors, UsageErrorsNameTheWordAndTheHelpThatApplies) {
  TempDir dir;
  WriteFileBytes(dir / "cutseq.bin", testing::SampleTable(44, 1).bytes());
  const std::string table = (dir / "cutseq.bin").string();
  // The expected messages are mostly raw strings, in which \n is a backslash and an n. The
  // arguments are ordinary strings, in which it is a real line feed, so a row such as the misspelt
  // list with control characters checks the escaping too.
  const struct {
    std::vector<std::string> arguments;
    std::string message;            // after "cutseq: "
    // An empty list stands for the program's own help, since --help is added to it below.
    std::vector<std::string> help;  // the command whose --help the message points to
  } cases[] = {
      {{"lsit", table},
       R"(unknown command "lsit"; did you mean "list"? (cutseq --help lists the commands))",
       {}},
      {{"lsit"},
       R"(unknown command "lsit"; did you mean "list"? (cutseq --help lists the commands))",
       {}},
      {{"chek", table},
       R"(unknown command "chek"; did you mean "check"? (cutseq --help lists the commands))",
       {}},
      // Too far from every command, or as near to two, for a guess.
      {{"show", table}, R"(unknown command "show" (cutseq --help lists the commands))", {}},
      {{"l\nist\x01"},
       R"(unknown command "l\nist\x01"; did you mean "list"? (cutseq --help lists the commands))",
       {}},
      {{}, "no command given (cutseq --help lists the commands)", {}},
      {{"list"}, "FILE is required (cutseq list --help shows the usage)", {"list"}},
      {{"list", table, "ex\ntra"},
       R"(unexpected argument "ex\ntra" (cutseq list --help shows the usage))",
       {"list"}},
      {{"list", table, "extra", "more"},
       R"(unexpected arguments "extra", "more" (cutseq list --help shows the usage))",
       {"list"}},
      // A mistyped option leaves its value over too; the option is named, with the one it is
      // near.
      {{"list", table, "--object", "Orvane4Objects.dat"},
       R"(unknown option "--object"; did you mean "--objects"? (cutseq list --help shows the usage))",
       {"list"}},
      {{"list", table, "Orvane4Objects.dat", "--object"},
       R"(unknown option "--object"; did you mean "--objects"? (cutseq list --help shows the usage))",
       {"list"}},
      {{"list", table, "--jsno"},
       R"(unknown option "--jsno"; did you mean "--json"? (cutseq list --help shows the usage))",
       {"list"}},
      {{"check", table, "-x"},
       R"(unknown option "-x" (cutseq check --help shows the usage))",
       {"check"}},
      {{"--vresion"},
       R"(unknown option "--vresion"; did you mean "--version"? (cutseq --help shows the usage))",
       {}},
      {{"list", table, "--objects"},
       "--objects needs a value (cutseq list --help shows the usage)",
       {"list"}},
      {{"pack", table, "-o", "x", "--level", "fast"},
       R"(--level: a level is a whole number from 0 to 9, not "fast" (cutseq pack --help shows the usage))",
       {"pack"}},
      {{"pack", table, "-o", "x", "--level", "10"},
       "--level: zlib's compression levels run from 0 to 9, not 10 (cutseq pack --help shows the "
       "usage)",
       {"pack"}},
      {{"build", "--table", "--package", "d.json", "-o", "x"},
       "--table and --package cannot be given together (cutseq build --help shows the usage)",
       {"build"}},
      {{"pack", table}, "--output is required (cutseq pack --help shows the usage)", {"pack"}},
      {{"check", "-", "--objects", "-"},
       "--objects: standard input can be read only once, and the cut-scene file is read from it "
       "already (cutseq check --help shows the usage)",
       {"check"}},
      {{"build"},
       "build: needs DOC and -o OUT, or --template (cutseq build --help shows the usage)",
       {"build"}},
      {{"settings", "lsit"},
       R"(unknown command "lsit" (cutseq settings --help lists the commands))",
       {"settings"}},
      {{"settings", "set-objects-file"},
       "PATH is required (cutseq settings set-objects-file --help shows the usage)",
       {"settings", "set-objects-file"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    const CutseqRun run = RunCutseq(each.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The whole text is compared, which also fixes the prefix and the single line feed at the end.
    // For list without a file it is "cutseq: FILE is required (cutseq list --help shows the
    // usage)" and a line feed.
    EXPECT_EQ(run.err, "cutseq: " + each.message + "\n");

    std::vector<std::string> help = each.help;
    // Added to a copy, as each is const: {"pack"} becomes pack --help, and {} becomes --help.
    // Running it proves that the help the message points to exists.
    help.emplace_back("--help");
    const CutseqRun helped = RunCutseq(help);
    EXPECT_EQ(helped.exitCode, 0);
    EXPECT_THAT(helped.out, HasSubstr("Usage:"));
  }
}

TEST(CutseqErrors, HelpAndVersionSucceed) {
  const CutseqRun version = RunCutseq({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Starting from a std::string makes each + join text; the version comes from a macro, so a new
  // version needs no change here.
  EXPECT_EQ(version.out, std::string("cutseq ") + QUINDLE_VERSION +
                             "\nCopyright (c) 2027 The Quindle developers\n"
                             "Quindle is free software under the MIT licence; it comes with no "
                             "warranty.\n");

  const CutseqRun help = RunCutseq({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* command : {"list", "unpack", "pack", "objects", "check"}) {
    // The blanks on both sides keep one command from passing for another: "  pack " is not found
    // in a line that begins with "  unpack ".
    EXPECT_THAT(help.out, HasSubstr(std::string("  ") + command + " "));
  }
  const CutseqRun commandHelp = RunCutseq({"pack", "--help"});
  EXPECT_EQ(commandHelp.exitCode, 0);
  EXPECT_THAT(commandHelp.out, HasSubstr("--level"));
  // Joined into one check: help and version that were asked for are output, so none of the three
  // runs may write to standard error.
  EXPECT_EQ(help.err + commandHelp.err + version.err, "");
}

}  // namespace
}  // namespace quindle
