// Where the scratch file goes: beside the executable where that folder takes new files, in the
// user's cache folder otherwise.

#include "ui/scratch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testsupport/files.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// The values of the two variables and the folder they should give; an empty folder means that
// neither value is usable.
struct CacheCase {
  const char* xdgCacheHome;
  const char* home;
  const char* folder;
};

class UserCacheFolderTest : public ::testing::TestWithParam<CacheCase> {};

TEST_P(UserCacheFolderTest, FollowsTheDesktopRules) {
  const CacheCase& c = GetParam();
  EXPECT_EQ(UserCacheFolder(c.xdgCacheHome, c.home), fs::path(c.folder));
}

// Only an absolute cache path counts: "cache" and "./cache" both give way to .cache under the home
// folder. With "/c" the home folder isn't needed at all, while an empty or relative home leaves
// nothing to fall back on.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserCacheFolderTest,
    ::testing::Values(CacheCase{"/var/cache/ana", "/home/ana", "/var/cache/ana/quindle"},
                      CacheCase{"", "/home/ana", "/home/ana/.cache/quindle"},
                      CacheCase{"cache", "/home/ana", "/home/ana/.cache/quindle"},
                      CacheCase{"./cache", "/home/ana", "/home/ana/.cache/quindle"},
                      CacheCase{"/c", "", "/c/quindle"}, CacheCase{"", "", ""},
                      CacheCase{"", "home/ana", ""}));

TEST(ScratchFilePath, WritableProgramFolderComesFirst) {
  TempDir program;
  TempDir cache;
  const ScopedVariable xdg("XDG_CACHE_HOME", cache.path().c_str());
  EXPECT_EQ(ScratchFilePath(program.path()), program / "CutSeq.bin.tmp");
  // The fallback folder must not be made when the program folder takes the file.
  EXPECT_TRUE(fs::is_empty(cache.path()));
}

TEST(ScratchFilePath, MissingProgramFolderSendsItToTheCache) {
  TempDir cache;
  const ScopedVariable xdg("XDG_CACHE_HOME", cache.path().c_str());
  // Asking for the path also creates the "quindle" folder, open to its owner alone (mode 0700).
  EXPECT_EQ(ScratchFilePath(cache / "no-such-folder"), cache / "quindle" / "CutSeq.bin.tmp");
  EXPECT_TRUE(fs::is_directory(cache / "quindle"));
  EXPECT_EQ(fs::status(cache / "quindle").permissions(), fs::perms::owner_all);
}

// Permissions bind only without root's privileges, so these run as "nobody" in a child.
TEST(ScratchFilePath, ReadOnlyProgramFolderSendsItToTheCache) {
  TempDir program;
  TempDir home;
  ::chmod(program.path().c_str(), 0555);
  // Unset, empty and relative values must all lead to HOME. The cast gives the list one element
  // type, which a bare nullptr would prevent. The home folder is shared by the rounds, so only the
  // first one starts without .cache/quindle.
  for (const char* xdgCacheHome : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
    const ScopedVariable xdg("XDG_CACHE_HOME", xdgCacheHome);
    const ScopedVariable homeVariable("HOME", home.path().c_str());
    // The block runs in a child process, so this process keeps its privileges for the next round.
    // Exit code 2 means that they could not be dropped, 1 a wrong path or a missing folder.
    EXPECT_EXIT(
        {
          if (!DropRootPrivileges()) std::exit(2);
          const fs::path expected = home / ".cache" / "quindle" / "CutSeq.bin.tmp";
          std::exit(ScratchFilePath(program.path()) == expected &&
                            fs::is_directory(expected.parent_path())
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "XDG_CACHE_HOME " << (xdgCacheHome == nullptr ? "unset" : xdgCacheHome);
  }
  // Trying out the program folder must leave nothing behind in it.
  EXPECT_TRUE(fs::is_empty(program.path()));
}

// With both folders read-only the path is still returned, although the folder it names does not
// exist.
TEST(ScratchFilePath, CacheThatCannotBeMadeIsStillNamed) {
  TempDir program;
  TempDir home;
  ::chmod(program.path().c_str(), 0555);
  ::chmod(home.path().c_str(), 0555);
  const ScopedVariable xdg("XDG_CACHE_HOME", nullptr);
  const ScopedVariable homeVariable("HOME", home.path().c_str());
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        std::exit(ScratchFilePath(program.path()) == home / ".cache" / "quindle" / "CutSeq.bin.tmp"
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::is_empty(home.path()));
}

}  // namespace
}  // namespace quindle::testing
