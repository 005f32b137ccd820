/*
 * Runs LoadObjectIDs against real files in temporary folders. Its path argument goes both ways: an
 * empty text is replaced by Orvane4Objects.dat in the executable's folder, even when the load then
 * fails, and a text that was given is left as it was. The readable test files hold one name in
 * slot 0 of version 5, and reading it back tells which file was opened. Failures are checked by
 * code and path, and some tests then look for files that the load should not have made.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "common/text.h"
#include "objectid/objectid.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::DropRootPrivileges;
#endif
using testing::EntriesIn;
using testing::ObjectIdFileBuilder;
using testing::ObjectIdFileBytes;
using testing::ObjectIdFileContent;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string SmallFile(const std::string& versionFiveName) {
  ObjectIdFileContent content;
  content.objectNames[5 - 1] = {versionFiveName};
  return ObjectIdFileBytes(content);
}

TEST(LoadObjectIDs, EmptyPathLoadsTheFileBesideTheExecutableAndWritesThePathBack) {
  TempDir executableFolder;
  WriteFileBytes(executableFolder / "Orvane4Objects.dat", SmallFile("Beacon"));
  std::string pathText;
  auto loaded = LoadObjectIDs(pathText, executableFolder.path());
  ASSERT_TRUE(loaded) << loaded.error().detail;
  EXPECT_EQ(loaded.value()->ObjectName(5, 0), "Beacon");
  // This platform's separator joins the folder and the name.
  EXPECT_EQ(pathText, (executableFolder / "Orvane4Objects.dat").string());
}

TEST(LoadObjectIDs, EmptyPathWithNoFileBesideTheExecutableCannotOpenAndCreatesNothing) {
  TempDir executableFolder;
  std::string pathText;
  auto loaded = LoadObjectIDs(pathText, executableFolder.path());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, ObjectIdError::CannotOpen);
  EXPECT_EQ(pathText, (executableFolder / "Orvane4Objects.dat").string());
  EXPECT_EQ(loaded.error().path, executableFolder / "Orvane4Objects.dat");
  EXPECT_EQ(EntriesIn(executableFolder.path()), 0u);
}

TEST(LoadObjectIDs, GivenPathIsUsedUnchanged) {
  TempDir dir;
  WriteFileBytes(dir / "other.dat", SmallFile("Gate"));
  // This file would be the default choice, since dir is also passed as the executable's folder;
  // loading Wrong would mean that the given path was passed over.
  WriteFileBytes(dir / "Orvane4Objects.dat", SmallFile("Wrong"));
  std::string pathText = (dir / "other.dat").string();
  const std::string given = pathText;
  auto loaded = LoadObjectIDs(pathText, dir.path());
  ASSERT_TRUE(loaded) << loaded.error().detail;
  EXPECT_EQ(loaded.value()->ObjectName(5, 0), "Gate");
  EXPECT_EQ(pathText, given);
}

TEST(LoadObjectIDs, RelativePathIsTakenFromTheCurrentFolder) {
  TempDir dir;
  TempDir executableFolder;
  fs::create_directory(dir / "data");
  WriteFileBytes(dir / "data" / "objects.dat", SmallFile("Relative"));
  // The current folder belongs to the whole process, so it is changed through an object with a
  // scope. The executable's folder stays empty, and a path resolved there could not be opened.
  const testing::CurrentFolder inDir(dir.path());
  std::string pathText = "data/objects.dat";
  auto loaded = LoadObjectIDs(pathText, executableFolder.path());
  ASSERT_TRUE(loaded) << loaded.error().detail;
  EXPECT_EQ(loaded.value()->ObjectName(5, 0), "Relative");
  EXPECT_EQ(pathText, "data/objects.dat");
}

TEST(LoadObjectIDs, SingleByteTextNamesTheFileThroughItsCharacters) {
  TempDir dir;
  WriteFileBytes(dir / fs::path(u8"Objekt\u00E9.dat"), SmallFile("Accent"));
  // The text has one byte for each character, E9 for the letter that the file was created with as
  // U+00E9. A lone E9 is not valid UTF-8, so the text has to be converted before it can name the
  // file.
  std::string pathText = TextFromPath(dir.path()) + "/Objekt\xE9.dat";
  auto loaded = LoadObjectIDs(pathText, dir.path());
  ASSERT_TRUE(loaded) << loaded.error().detail;
  EXPECT_EQ(loaded.value()->ObjectName(5, 0), "Accent");
}

TEST(LoadObjectIDs, PathsThatCannotBeOpenedAreCannotOpenAndNothingIsCreated) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // The third path exists but is a folder, which must not pass for a file. Err is relative, so it
  // is looked for in the current folder and needs its own check below.
  for (const fs::path& path :
       {dir / "missing.dat", dir / "no" / "such" / "folder.dat", dir / "folder", fs::path("Err")}) {
    SCOPED_TRACE(path);
    std::string pathText = path.string();
    auto loaded = LoadObjectIDs(pathText, dir.path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, ObjectIdError::CannotOpen);
    EXPECT_EQ(loaded.error().path, path);
    EXPECT_FALSE(loaded.error().detail.empty());
    EXPECT_EQ(pathText, path.string());
  }
  EXPECT_FALSE(fs::exists("Err"));
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // only the folder
}

// Permissions bind only without root's privileges, so this runs as "nobody" in a child.
TEST(LoadObjectIDs, UnreadableFileCannotOpen) {
#ifdef _WIN32
  GTEST_SKIP() << "a file that its owner may write but not read is a POSIX permission; Windows has "
                  "access lists";
#else
  TempDir dir;
  const fs::path locked = dir / "locked.dat";
  WriteFileBytes(locked, SmallFile("Locked"));
  ::chmod(locked.c_str(), 0200);
  // Exit status 2 says that the privileges could not be dropped and 1 that the load gave something
  // other than CannotOpen, so a failure shows which of the two went wrong.
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        std::string pathText = locked.string();
        auto loaded = LoadObjectIDs(pathText, dir.path());
        std::exit(!loaded && loaded.error().code == ObjectIdError::CannotOpen ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST(LoadObjectIDs, DamagedFileIsAReadErrorThatNamesThePathAndLeavesTheFileAlone) {
  TempDir dir;
  // The length promises 50 bytes and 5 follow. The file does open, so this is ReadError and not
  // CannotOpen.
  const std::string damaged = ObjectIdFileBuilder().Count(1).Length(50).Raw("short").bytes();
  WriteFileBytes(dir / "damaged.dat", damaged);
  std::string pathText = (dir / "damaged.dat").string();
  auto loaded = LoadObjectIDs(pathText, dir.path());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, ObjectIdError::ReadError);
  EXPECT_EQ(loaded.error().path, dir / "damaged.dat");
  EXPECT_EQ(loaded.error().detail, "section 1: file ends inside entry 1's name");
  EXPECT_EQ(ReadFileBytes(dir / "damaged.dat"), damaged);
}

// The message depends on the code alone and names the default file even when another path was
// given; the path in the failure tells which file it was.
TEST(ObjectIdMessage, TheLoadersTwoMessages) {
  EXPECT_EQ(ObjectIdMessage(ObjectIdError::CannotOpen),
            "LoadObjectIDs -> Can't find Orvane4Objects.dat");
  EXPECT_EQ(ObjectIdMessage(ObjectIdError::ReadError), "Error reading Orvane4Objects.dat");
}

TEST(VersionHasValues, AllVersionsButFourCarryValues) {
  // 0 and 6 lie just outside versions 1 to 5 and simply count as having no values.
  const std::pair<int, bool> cases[] = {{1, true}, {2, true},  {3, true}, {4, false},
                                        {5, true}, {0, false}, {6, false}};
  for (const auto& [version, hasValues] : cases) {
    EXPECT_EQ(VersionHasValues(version), hasValues) << version;
  }
}

}  // namespace
}  // namespace quindle
