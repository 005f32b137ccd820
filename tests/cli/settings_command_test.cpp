// "cutseq settings": the listing of a store, and pointing the viewer at an object-ID file.

#include "cli/settings_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/cutseq.h"
#include "common/text.h"
#include "settings/settings_mod.h"
#include "tests/settings/backends.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::ChildChecks;
using testing::FileBackend;
using testing::QueryValue;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// What one call of a command left behind. The streams are kept apart because a warning goes to err
// while the exit code stays 0.
struct CommandRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Calls the command's function directly, in this process, with string streams in place of the
// console, so a test can compare whole outputs byte for byte.
CommandRun List(const fs::path& store) {
  std::ostringstream out;
  std::ostringstream err;
  const int exitCode = cli::ListSettings(store, out, err);
  return {exitCode, out.str(), err.str()};
}

// Takes the path as UTF-8 bytes, just as the command gets it; the conversion to Windows-1252 is
// part of what the tests check.
CommandRun SetObjects(const fs::path& store, const std::string& path) {
  std::ostringstream out;
  std::ostringstream err;
  const int exitCode = cli::SetObjectsFile(store, path, out, err);
  return {exitCode, out.str(), err.str()};
}

// Runs the command line through the tool, as cutseq's main does.
int RunCommandLine(std::vector<const char*> arguments) {
  // Argument 0 is the program's name, so the real arguments must start at 1. The vector is a copy,
  // but its pointers are the caller's: the strings behind them must live until the call returns.
  // The output is dropped, and only the exit code comes back.
  arguments.insert(arguments.begin(), "cutseq");
  std::ostringstream out;
  std::ostringstream err;
  return cli::RunCutseq(static_cast<int>(arguments.size()), arguments.data(), out, err);
}

TEST(SettingsCommand, ListsEveryKeyAndValueWithTypeDataAndTerminatingZero) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  WriteFileBytes(store,
                 "REGEDIT4\n"
                 "\n"
                 "[HKEY_CURRENT_USER]\n"
                 "@=hex(3):00,01\n"
                 "\n"
                 "[HKEY_LOCAL_MACHINE\\software\\Osmarin]\n"
                 "\"OrvaneObjIDFile\"=\"/data/Gr\xC3\xB6\xC3\x9F"
                 "e.dat\"\n"
                 "\n"
                 "[HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova]\n"
                 "\"DestWADFolder\"=hex(1):43,3a,5c\n"
                 "\"Big\"=hex(ffff):\n");
  const CommandRun run = List(store);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  // The key "software" has no line of its own in the store, yet it is listed as the parent of
  // Osmarin. The columns line up across all keys: "OrvaneObjIDFile" is the widest name at 17
  // characters with its quotes, so (default), at 9, is followed by 8 blanks of padding and the gap
  // of 2.
  EXPECT_EQ(run.out,
            store.string() +
                ": registry store\n"
                "HKEY_CURRENT_USER\n"
                "    (default)          REG_BINARY  \"\\0\\x01\"           no terminating zero\n"
                "HKEY_LOCAL_MACHINE\\software\n"
                "HKEY_LOCAL_MACHINE\\software\\Osmarin\n"
                "    \"OrvaneObjIDFile\"  REG_SZ      \"/data/Gr\xC3\xB6\xC3\x9F"
                "e.dat\"  terminating zero\n"
                "HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova\n"
                "    \"DestWADFolder\"    REG_SZ      \"C:\\\\\"             no terminating zero\n"
                "    \"Big\"              type 65535  \"\"                 no terminating zero\n");

  // A store that does not exist yet is an empty one, not a failure, and listing it must not create
  // it.
  const CommandRun missing = List(dir / "none.reg");
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.out, (dir / "none.reg").string() + ": registry store, empty: no file yet\n");
  EXPECT_FALSE(fs::exists(dir / "none.reg"));
}

// A key's line parts its names with backslashes, so a name that an escape shows, with the
// backslash that the escape begins with, is quoted there; other names stand as they are.
TEST(SettingsCommand, KeyNamesThatNeedEscapesAreQuotedOnTheKeysLine) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  WriteFileBytes(store,
                 "REGEDIT4\n"
                 "\n"
                 "[HKEY_CURRENT_USER\\plain name\\say \"hi\"\\tab\there]\n");
  const CommandRun run = List(store);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // One key line in the store gives three listed keys, since each parent below the root gets its
  // own line. The blank in "plain name" needs no escape, so that name stays bare; the quotes in
  // the second name and the tab in the third do, so those two are quoted.
  EXPECT_EQ(run.out, store.string() +
                         ": registry store\n"
                         "HKEY_CURRENT_USER\\plain name\n"
                         "HKEY_CURRENT_USER\\plain name\\\"say \\\"hi\\\"\"\n"
                         "HKEY_CURRENT_USER\\plain name\\\"say \\\"hi\\\"\"\\\"tab\\there\"\n");
}

TEST(SettingsCommand, OneLongValueLengthensOnlyItsOwnLine) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  const std::string huge(200'000, 'h');
  WriteFileBytes(store, "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"Huge\"=\"" + huge +
                            "\"\n\"Small\"=hex(1):43\n");
  const CommandRun run = List(store);
  EXPECT_EQ(run.exitCode, 0);
  // "C" is 3 characters wide with its quotes, so kMaxPaddedWidth - 3 blanks fill the capped column
  // and 2 more make the gap. Without the cap this short line would be padded to the 200,000
  // characters of its neighbour.
  EXPECT_EQ(run.out, store.string() +
                         ": registry store\n"
                         "HKEY_CURRENT_USER\\K\n"
                         "    \"Huge\"   REG_SZ  \"" +
                         huge +
                         "\"  terminating zero\n"
                         "    \"Small\"  REG_SZ  \"C\"" +
                         std::string(cli::Columns::kMaxPaddedWidth - 3 + 2, ' ') +
                         "no terminating zero\n");
}

TEST(SettingsCommand, ADamagedStoreIsOneLineNamingTheLine) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  const std::string damaged = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\n";
  WriteFileBytes(store, damaged);

  const CommandRun list = List(store);
  EXPECT_EQ(list.exitCode, 1);
  // Nothing of the listing may appear before the damage is found, so that a failed run cannot be
  // taken for a short store.
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err, "cutseq: " + store.string() + " line 3: a key line without its closing ]\n");

  const CommandRun set = SetObjects(store, "/data/Orvane4Objects.dat");
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(set.err, "cutseq: cannot store OrvaneObjIDFile: " + store.string() +
                         " line 3: a key line without its closing ]\n");
  // Setting a value has to read the store first; when that fails, the file keeps its bytes, so a
  // damaged store is not replaced by one that holds the new value alone.
  EXPECT_EQ(ReadFileBytes(store), damaged);
}

TEST(SettingsCommand, SetObjectsFileStoresWhatTheViewerReadsBack) {
  struct Case {
    std::string argument;  // UTF-8
    std::string stored;    // Windows-1252, without the terminating zero
  };
  // The euro sign shows the conversion best: three bytes of UTF-8, E2 82 AC, become the single
  // byte 80. The last case has 254 characters, the longest path accepted; the next test has 255
  // refused.
  const std::vector<Case> cases = {
      {"/data/Orvane4Objects.dat", "/data/Orvane4Objects.dat"},
      {"", ""},
      {"/data/Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC.dat",
       "/data/Gr\xF6\xDF"
       "e \x80.dat"},
      {std::string(254, 'p'), std::string(254, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // A new store for each case, so that a value left by the case before cannot make this one
    // pass. The command gets only the store's path, and the registry object then has to find the
    // value there.
    FileBackend backend;
    const CommandRun run = SetObjects(backend.store, c.argument);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto value =
        QueryValue(backend.registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile");
    EXPECT_EQ(value.type, REG_SZ);
    // The terminating zero is part of the stored data, so the empty path is stored as one zero
    // byte.
    EXPECT_EQ(value.data, c.stored + '\0');

    // Reads the value a second time through LoadSettings, which gives the path without its
    // terminating zero.
    RegisterMod mod(backend.registry, nullptr);
    EXPECT_EQ(LoadSettings(mod).OrvaneObjIDFile, c.stored);
  }
}

TEST(SettingsCommand, SetObjectsFileRefusesAPathTheViewerCouldNotUse) {
  struct Case {
    std::string argument;
    std::string message;
  };
  // The first two cases share a message but differ in cause: C4 80 is valid UTF-8 for a character
  // outside Windows-1252, while FF cannot occur in UTF-8 at all. The path of one blank is refused,
  // although the empty path is accepted.
  const std::vector<Case> cases = {
      {"/data/\xC4\x80.dat",  // U+0100
       "cutseq: the path is not valid UTF-8 or holds a character that Windows-1252 cannot "
       "represent, so the viewer could not open it\n"},
      {"/data/\xFF.dat",
       "cutseq: the path is not valid UTF-8 or holds a character that Windows-1252 cannot "
       "represent, so the viewer could not open it\n"},
      {std::string(255, 'p'),
       "cutseq: the path has 255 characters; the viewer reads at most 254\n"},
      {"  /x y.dat",
       "cutseq: the path begins with a blank, which the viewer drops when it reads the path back, "
       "so it would open another file; give the path without leading blanks\n"},
      {" ",
       "cutseq: the path begins with a blank, which the viewer drops when it reads the path back, "
       "so it would open another file; give the path without leading blanks\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const CommandRun run = SetObjects(dir / "registry.reg", c.argument);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.message);
    // A refused path must be turned down before anything is written, so not even an empty store
    // appears.
    EXPECT_FALSE(fs::exists(dir / "registry.reg"));
  }
}

// An absolute path with blanks at its end; on Windows a path without a drive is relative.
const std::string kAbsolutePath =
    fs::path::preferred_separator == L'\\' ? "C:\\data\\x y.dat  " : "/data/x y.dat  ";

// The warning that the path given names no file that the viewer could open now.
std::string NoFileWarning(const fs::path& path, const std::string& why = "no such file or folder") {
  return "cutseq: warning: cannot open " + PathText(path) + ": " + why +
         ", and the viewer opens it at each start\n";
}

TEST(SettingsCommand, SetObjectsFileWarnsOfARelativePathAndStoresIt) {
  struct Case {
    std::string argument;
    std::string warning;
  };
  // None of these names a file, from the folder that the tests run in or at all.
  const std::vector<Case> cases = {
      {"Orvane4Objects.dat",
       "cutseq: warning: \"Orvane4Objects.dat\" is a relative path, which the viewer opens from "
       "whatever folder it is started in\n" +
           NoFileWarning("Orvane4Objects.dat")},
      {"../data/x y.dat",
       "cutseq: warning: \"../data/x y.dat\" is a relative path, which the viewer opens from "
       "whatever folder it is started in\n" +
           NoFileWarning(PathFromUtf8("../data/x y.dat"))},
      {kAbsolutePath, NoFileWarning(PathFromUtf8(kAbsolutePath))},  // trailing blanks are kept
      {"", ""},  // the object-ID file beside the viewer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FileBackend backend;
    const CommandRun run = SetObjects(backend.store, c.argument);
    EXPECT_EQ(run.exitCode, 0);
    // The whole error text is compared, so the order counts too: a relative path gets the warning
    // about the folder first and then the one about the missing file. The exit code stays 0, as
    // the path is stored all the same.
    EXPECT_EQ(run.err, c.warning);
    RegisterMod mod(backend.registry, nullptr);
    EXPECT_EQ(LoadSettings(mod).OrvaneObjIDFile, c.argument);
  }
}

TEST(SettingsCommand, SetObjectsFileWarnsOfAPathThatTheViewerCannotOpenAndStoresIt) {
  TempDir dir;
  const fs::path objects = dir / "objects.dat";
  // This text is not a real object-ID file, and still no warning is expected: the command looks at
  // whether the path can be opened, not at what the file holds.
  WriteFileBytes(objects, "an object-ID file");
  const fs::path folder = dir / "folder.dat";
  fs::create_directory(folder);
  struct Case {
    fs::path path;  // absolute, as each is given
    std::string warning;
  };
  // A missing file and a missing folder on the way to it give the same reason; a path that names a
  // folder has its own.
  std::vector<Case> cases = {
      {objects, ""},
      {dir / "missing.dat", NoFileWarning(dir / "missing.dat")},
      {dir / "no folder" / "objects.dat", NoFileWarning(dir / "no folder" / "objects.dat")},
      {folder, NoFileWarning(folder, "it is a folder, not a file")},
  };
#ifdef _WIN32
  // A path in the "\\?\" form is not relative; nor is a network path, where no server answers.
  const std::wstring extended = L"\\\\?\\" + fs::path(objects).make_preferred().wstring();
  cases.push_back({extended, ""});
  const std::wstring network = L"\\\\quindle-test-no-server\\share\\x.dat";
  cases.push_back({network, NoFileWarning(network)});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.path));
    FileBackend backend;
    // u8string() gives char8_t units, which do not convert to std::string, so they are copied one
    // by one into the UTF-8 argument.
    const std::u8string utf8 = c.path.u8string();
    const std::string argument(utf8.begin(), utf8.end());
    const CommandRun run = SetObjects(backend.store, argument);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, c.warning);
    RegisterMod mod(backend.registry, nullptr);
    EXPECT_EQ(LoadSettings(mod).OrvaneObjIDFile, TextFromUtf8(argument).value_or("(not text)"));
  }
}

TEST(SettingsCommand, SetObjectsFileSaysWhyAStoreCannotBeWritten) {
  FileBackend backend;
#ifdef _WIN32
  // No folder bit binds on Windows: the store file itself is read-only, for every user.
  testing::StoreValue(backend.registry, HKEY_CURRENT_USER, "Software\\Other", "Kept", REG_SZ, "x");
  const std::string before = ReadFileBytes(backend.store);
  fs::permissions(backend.store, fs::perms::owner_write, fs::perm_options::remove);
  const CommandRun run = SetObjects(backend.store, "C:\\data\\Orvane4Objects.dat");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "cutseq: cannot store OrvaneObjIDFile: cannot write " +
                         PathText(backend.store) + ": access denied\n");
  EXPECT_EQ(ReadFileBytes(backend.store), before);
#else
  // The statement runs in a child process, so the denied writes do not outlast it. A failed EXPECT
  // there would not reach this process, so ChildChecks gathers the results and the exit code
  // carries them: 0 is the only one accepted. The message names the folder rather than the store,
  // because the store does not exist yet.
  EXPECT_EXIT(
      {
        backend.DenyWrites();
        ChildChecks checks;
        const CommandRun run = SetObjects(backend.store, "/data/Orvane4Objects.dat");
        checks.Equal(run.exitCode, 1, "exit code");
        checks.Equal(run.err,
                     "cutseq: cannot store OrvaneObjIDFile: cannot write " +
                         backend.store.parent_path().string() + ": access denied\n",
                     "message");
        checks.Exit();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(backend.store));
#endif
}

TEST(SettingsCommand, TheCommandLineReachesBothCommands) {
  FileBackend backend;
  // Kept in a variable because the argument lists below hold pointers into it.
  const std::string store = backend.store.string();
  EXPECT_EQ(
      RunCommandLine({"settings", "set-objects-file", "/data/a.dat", "--store", store.c_str()}), 0);
  // "/data/a.dat" has 11 characters; the length of 12 takes in the terminating zero.
  EXPECT_EQ(
      QueryValue(backend.registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile").data,
      std::string("/data/a.dat\0", 12));
  // The option may stand before the subcommand as well as after its path. An empty argument counts
  // as a path that was given and replaces the stored one, unlike a path left out, which is a usage
  // error.
  EXPECT_EQ(RunCommandLine({"settings", "--store", store.c_str(), "set-objects-file", ""}), 0);
  EXPECT_EQ(
      QueryValue(backend.registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile").data,
      std::string("\0", 1));
  EXPECT_EQ(RunCommandLine({"settings", "--store", store.c_str()}), 0);

  // A missing PATH is a usage error, which cutseq's main reports with its usage exit code.
  EXPECT_EQ(RunCommandLine({"settings", "set-objects-file", "--store", store.c_str()}),
            cli::kExitUsage);
}

}  // namespace
}  // namespace quindle
