#include "common/io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/files.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::DropRootPrivileges;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(MemoryFile, ReadsStopAtTheEnd) {
  const MemoryFile file(Bytes{1, 2, 3});
  Bytes out(5, 9);
  auto got = file.ReadAt(1, out);
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value(), 2u);
  EXPECT_EQ(out, (Bytes{2, 3, 9, 9, 9}));
  EXPECT_EQ(file.ReadAt(3, out).value(), 0u);
  EXPECT_EQ(file.ReadAt(~std::uint64_t{0}, out).value(), 0u);
}

TEST(ReadAtZeroFilled, BytesPastTheEndAreZero) {
  const MemoryFile file(Bytes{1, 2, 3});
  Bytes out(4, 9);
  ASSERT_TRUE(ReadAtZeroFilled(file, 2, out));
  EXPECT_EQ(out, (Bytes{3, 0, 0, 0}));
}

TEST(DiskFile, ReadsAtOffsets) {
  TempDir dir;
  WriteFileBytes(dir.path() / "a.bin", "abcdef");
  auto file = DiskFile::Open(dir.path() / "a.bin");
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value()->Size(), 6u);
  Bytes out(4);
  EXPECT_EQ(file.value()->ReadAt(4, out).value(), 2u);
  EXPECT_EQ(out[0], 'e');
  EXPECT_EQ(ReadWholeFile(*file.value()).value(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(DiskFile, OpenFailuresSayWhy) {
  TempDir dir;
  auto missing = DiskFile::Open(dir.path() / "none.bin");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, IoError::NotFound);
  EXPECT_FALSE(fs::exists(dir.path() / "none.bin"));
  EXPECT_NE(DescribeIoFailure(missing.error()).find("none.bin: no such file"), std::string::npos);

  auto folder = DiskFile::Open(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, IoError::IsDirectory);
}

TEST(DiskFile, CreateEmptyMakesAnEmptyFileAndKeepsAnExistingOne) {
  TempDir dir;
  auto created = DiskFile::Open(dir.path() / "new.bin", MissingFile::CreateEmpty);
  ASSERT_TRUE(created);
  EXPECT_EQ(created.value()->Size(), 0u);
  EXPECT_TRUE(fs::exists(dir.path() / "new.bin"));

  WriteFileBytes(dir.path() / "old.bin", "keep");
  auto existing = DiskFile::Open(dir.path() / "old.bin", MissingFile::CreateEmpty);
  ASSERT_TRUE(existing);
  EXPECT_EQ(ReadFileBytes(dir.path() / "old.bin"), "keep");
}

TEST(WriteFileAtomically, ReplacesALongerFileWhole) {
  TempDir dir;
  const fs::path target = dir.path() / "out.bin";
  WriteFileBytes(target, "a much longer old content");
  const Bytes bytes{'n', 'e', 'w'};
  ASSERT_TRUE(WriteFileAtomically(target, bytes));
  EXPECT_EQ(ReadFileBytes(target), "new");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Permissions bind only without root's privileges, so these checks run as "nobody" in a child.
TEST(WriteFileAtomically, ReadOnlyFileIsRefusedAndLeftUntouched) {
  TempDir dir;
  const fs::path readOnly = dir / "ro.bin";
  WriteFileBytes(readOnly, "old");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        const Bytes bytes{'x'};
        auto refused = WriteFileAtomically(readOnly, bytes);
        std::exit(!refused && refused.error().code == IoError::AccessDenied ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFileBytes(readOnly), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, FolderAndMissingFolderAreRefused) {
  TempDir dir;
  const Bytes bytes{'x'};
  auto folder = WriteFileAtomically(dir.path(), bytes);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, IoError::IsDirectory);
  auto missing = WriteFileAtomically(dir.path() / "no" / "such.bin", bytes);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, IoError::NotFound);
}

TEST(WriteFileAtomically, ReadOnlyFolderIsRefusedAndLeftUntouched) {
  TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  WriteFileBytes(locked / "t.bin", "old");
  ::chmod((locked / "t.bin").c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        const Bytes bytes{'x'};
        auto refused = WriteFileAtomically(locked / "t.bin", bytes);
        std::exit(!refused && refused.error().code == IoError::AccessDenied ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFileBytes(locked / "t.bin"), "old");
}

TEST(WriteFileAtomically, SpecialFilesAreRefusedAndKept) {
  TempDir dir;
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  const Bytes bytes{'x'};
  auto refused = WriteFileAtomically(pipe, bytes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, IoError::NotRegular);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST(WriteFileAtomically, WritesThroughSymbolicLinksAlsoToAFileNotYetThere) {
  TempDir dir;
  const Bytes bytes{'n', 'e', 'w'};
  fs::create_symlink("existing.bin", dir / "to-existing");
  WriteFileBytes(dir / "existing.bin", "old content");
  ASSERT_TRUE(WriteFileAtomically(dir / "to-existing", bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "to-existing"));
  EXPECT_EQ(ReadFileBytes(dir / "existing.bin"), "new");

  fs::create_symlink("later.bin", dir / "dangling");
  ASSERT_TRUE(WriteFileAtomically(dir / "dangling", bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(ReadFileBytes(dir / "later.bin"), "new");

  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  EXPECT_FALSE(WriteFileAtomically(dir / "loop-a", bytes));
}

}  // namespace
}  // namespace quindle
