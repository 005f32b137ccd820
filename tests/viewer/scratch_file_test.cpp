// Where the scratch file goes: beside the executable where that folder takes new files, in the
// user's cache folder otherwise.

#include "viewer/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kCacheVariable = "LOCALAPPDATA";
#else
// Both tests that run on every platform redirect the cache through this variable. HOME comes into
// play further down, where this one is unset or unusable.
constexpr const char* kCacheVariable = "XDG_CACHE_HOME";
#endif

TEST(ScratchFilePath, WritableProgramFolderComesFirst) {
  TempDir program;
  TempDir cache;
  // The cache points at an empty folder of the test's own, so a "quindle" folder made there
  // needlessly would fail the last check.
  const ScopedVariable cacheHome(kCacheVariable, cache.path().string().c_str());
  EXPECT_EQ(ScratchFilePath(program.path()), program / "CutSeq.bin.tmp");
  EXPECT_TRUE(fs::is_empty(cache.path()));
}

TEST(ScratchFilePath, MissingProgramFolderSendsItToTheCache) {
  TempDir cache;
  const ScopedVariable cacheHome(kCacheVariable, cache.path().string().c_str());
  EXPECT_EQ(ScratchFilePath(cache / "no-such-folder"), cache / "quindle" / "CutSeq.bin.tmp");
  EXPECT_TRUE(fs::is_directory(cache / "quindle"));
  // Asking for the path must not create the missing program folder as a side effect.
  EXPECT_FALSE(fs::exists(cache / "no-such-folder"));
#ifndef _WIN32
  // The new cache folder is open to its owner alone, mode 0700, with no bits for group or others.
  EXPECT_EQ(fs::status(cache / "quindle").permissions(), fs::perms::owner_all);
#endif
}

#ifdef _WIN32
TEST(ScratchFilePath, ReadOnlyProgramFolderSendsItToTheCache) {
  GTEST_SKIP() << "a folder refuses new files on Windows only by its access list, and under Wine, "
                  "which runs as root here, every folder takes them";
}
TEST(ScratchFilePath, CacheThatCannotBeMadeIsStillNamed) {
  GTEST_SKIP() << "a folder refuses new files on Windows only by its access list, and under Wine, "
                  "which runs as root here, every folder takes them";
}
#else
// Permissions bind only without root's privileges, so these run as "nobody" in a child.
TEST(ScratchFilePath, ReadOnlyProgramFolderSendsItToTheCache) {
  TempDir program;
  TempDir home;
  ::chmod(program.path().c_str(), 0555);
  // Unset, empty and relative values must all lead to ".cache" below HOME. The cast is needed
  // because a bare nullptr would leave the list without a single element type.
  for (const char* xdgCacheHome : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
    const ScopedVariable xdg("XDG_CACHE_HOME", xdgCacheHome);
    const ScopedVariable homeVariable("HOME", home.path().c_str());
    // The statement runs in a child process, so dropping privileges there leaves the test itself
    // unchanged. Status 2 means they could not be dropped, 1 a wrong path or no folder, 0 success.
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
  // No trial file may stay behind in the program folder.
  EXPECT_TRUE(fs::is_empty(program.path()));
}

TEST(ScratchFilePath, CacheThatCannotBeMadeIsStillNamed) {
  TempDir program;
  TempDir home;
  ::chmod(program.path().c_str(), 0555);
  ::chmod(home.path().c_str(), 0555);
  const ScopedVariable xdg("XDG_CACHE_HOME", nullptr);
  const ScopedVariable homeVariable("HOME", home.path().c_str());
  // The path comes back even though its folder cannot be made, so the failure surfaces only when
  // the file is written. This child therefore checks the name alone and not the folder.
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
#endif

}  // namespace
}  // namespace quindle::testing
