// Where the scratch file goes: beside the executable where that folder takes new files, in the
// user's cache folder otherwise; and which of the folder's scratch files a window takes, so that
// two windows that open two packages each keep their own.

#include "viewer/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "testsupport/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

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

// A window takes the first scratch file that no other window holds, and one that is let go is
// taken again.
TEST(ClaimScratchFile, EachWindowTakesAFileThatNoOtherHolds) {
  TempDir program;
  auto first = ClaimScratchFile(program.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path(), program / "CutSeq.bin.tmp");
  {
    auto second = ClaimScratchFile(program.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path(), program / "CutSeq.bin.2.tmp");
    auto third = ClaimScratchFile(program.path());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->path(), program / "CutSeq.bin.3.tmp");
  }
  auto again = ClaimScratchFile(program.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path(), program / "CutSeq.bin.2.tmp");
  // The claims make no file in the program's folder.
  EXPECT_TRUE(fs::is_empty(program.path()));
}

// Where the lock of a free scratch file cannot be made, the window takes that file without a
// lock, never the one before it that another window holds.
TEST(ClaimScratchFile, AFileWhoseLockCannotBeMadeIsTakenWithoutOneAndNoHeldFile) {
#ifdef _WIN32
  constexpr const char* kTemporaryVariable = "TMP";
#else
  constexpr const char* kTemporaryVariable = "TMPDIR";
#endif
  TempDir program;
  TempDir temporary;
  const ScopedVariable temporaryFolder(kTemporaryVariable, temporary.path().string().c_str());
  const auto locks = [&] {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(temporary.path())) files.push_back(entry);
    return files;
  };
  auto first = ClaimScratchFile(program.path());
  ASSERT_TRUE(first);
  const std::vector<fs::path> firstLock = locks();
  ASSERT_EQ(firstLock.size(), 1u);
  fs::path secondLock;
  {
    auto second = ClaimScratchFile(program.path());
    ASSERT_TRUE(second);
    ASSERT_EQ(second->path(), program / "CutSeq.bin.2.tmp");
    for (const fs::path& lock : locks()) {
      if (lock != firstLock.front()) secondLock = lock;
    }
  }
  ASSERT_FALSE(secondLock.empty());
  // A folder where the second file's lock would be: no lock file can be made there.
  fs::remove(secondLock);
  fs::create_directory(secondLock);

  auto next = ClaimScratchFile(program.path());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->path(), program / "CutSeq.bin.2.tmp");
}

// Where other windows hold every scratch file of the folder, the window says so, naming the
// first, instead of writing over one of them.
TEST(ClaimScratchFile, EveryFileHeldIsSaidAsSuch) {
  TempDir program;
  std::vector<ScratchFileClaim> held;
  for (int window = 1; window <= kScratchFileCount; ++window) {
    auto claimed = ClaimScratchFile(program.path());
    ASSERT_TRUE(claimed) << window;
    held.push_back(std::move(claimed).value());
  }
  EXPECT_EQ(held.back().path(),
            program / ("CutSeq.bin." + std::to_string(kScratchFileCount) + ".tmp"));
  const auto refused = ClaimScratchFile(program.path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().first, program / "CutSeq.bin.tmp");

  ViewerFixture fixture(program.path());
  fixture.AnswerWithSampleTable(true);
  EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Failed);
  ASSERT_EQ(fixture.frontEnd.messages().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.messages()[0].text,
            "The unpacked table cannot be written to its scratch file.\n\ncannot write " +
                PathText(program / "CutSeq.bin.tmp") +
                ": other Quindle windows hold it and each of the others beside it");
  EXPECT_TRUE(fs::is_empty(program.path()));
}

// Two windows of one program folder open two packages: each shows its own table from a scratch
// file of its own, exports its own, and keeps its file when the other closes.
TEST(ClaimScratchFile, TwoWindowsOpenTwoPackagesAndEachExportsItsOwn) {
  TempDir program;
  ViewerFixture first(program.path());
  ViewerFixture second(program.path());
  const Bytes firstTable = SampleTable();
  Bytes secondTable = SampleTable();
  secondTable[0] ^= 0x20;  // another header
  first.UseSampleObjectIds();
  first.frontEnd.Answer(first.WriteData("cutseq.pak", PackageOf(firstTable, 9)));
  ASSERT_EQ(first.logic.Form_Load(), LoadOutcome::Shown);
  second.UseSampleObjectIds();
  second.frontEnd.Answer(second.WriteData("cutseq.pak", PackageOf(secondTable, 9)));
  ASSERT_EQ(second.logic.Form_Load(), LoadOutcome::Shown);

  EXPECT_EQ(first.logic.tableFilePath(), program / "CutSeq.bin.tmp");
  EXPECT_EQ(second.logic.tableFilePath(), program / "CutSeq.bin.2.tmp");
  EXPECT_EQ(ReadFileBytes(program / "CutSeq.bin.tmp"), AsText(firstTable));
  EXPECT_EQ(ReadFileBytes(program / "CutSeq.bin.2.tmp"), AsText(secondTable));

  const auto exportOf = [](ViewerFixture& window) {
    const fs::path saved = window.data / "cutseq.bin";
    window.frontEnd.Answer(saved);
    window.logic.SaveOrvane5_Click();
    return ReadFileBytes(saved);
  };
  EXPECT_EQ(exportOf(first), AsText(firstTable));
  second.logic.Form_Unload();
  EXPECT_EQ(exportOf(first), AsText(firstTable)) << "after the other window closed";
  EXPECT_EQ(ReadFileBytes(program / "CutSeq.bin.2.tmp"), AsText(secondTable));

  // The second window's file is free again, the first's is not.
  auto next = ClaimScratchFile(program.path());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->path(), program / "CutSeq.bin.2.tmp");
}

}  // namespace
}  // namespace quindle::testing
