// What the file store adds to the contract: where it lives, when it is written, that it sees
// other programs' changes, and that it never writes over a store it cannot parse.

#include "settings/store/file_registry.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings_mod.h"
#include "tests/settings/backends.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::EntriesIn;
using testing::QueryValue;
using testing::ReadFileBytes;
using testing::StoreValue;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(FileRegistry, AMissingStoreIsEmptyAndNothingIsWrittenBeforeAChange) {
  TempDir dir;
  const fs::path folder = dir / "config" / "quindle";
  FileRegistry registry(folder / "registry.reg");

  HKEY key = 0;
  EXPECT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryValue(registry, HKEY_LOCAL_MACHINE, "", "v").status, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(dir / "config"));

  // The first change makes the folder, the store and the lock file beside it.
  StoreValue(registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile", REG_SZ,
             std::string("/data/Orvane4Objects.dat\0", 25));
  EXPECT_EQ(ReadFileBytes(folder / "registry.reg"),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Osmarin]\n"
            "\"OrvaneObjIDFile\"=\"/data/Orvane4Objects.dat\"\n");
  EXPECT_TRUE(fs::exists(folder / "registry.reg.lock"));
  EXPECT_EQ(EntriesIn(folder), 2u);
}

TEST(FileRegistry, AnEmptyStoreFileIsAnEmptyRegistry) {
  TempDir dir;
  WriteFileBytes(dir / "registry.reg", "");
  FileRegistry registry(dir / "registry.reg");
  EXPECT_EQ(QueryValue(registry, HKEY_CURRENT_USER, "", "v").status, ERROR_FILE_NOT_FOUND);
  HKEY key = 0;
  ASSERT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, "", &key), ERROR_SUCCESS);
  EXPECT_EQ(ReadFileBytes(dir / "registry.reg"), "");  // opening a root key changes nothing
  StoreValue(registry, HKEY_CURRENT_USER, "K", "v", REG_SZ, "x");
  EXPECT_EQ(ReadFileBytes(dir / "registry.reg"),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex(1):78\n");
}

// Writes text over the file's first bytes in place and puts its times back.
void RewriteKeepingTimes(const fs::path& file, const std::string& text) {
#ifdef _WIN32
  // The modification time; the system keeps no access time worth restoring by default.
  const auto modified = fs::last_write_time(file);
  {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(out.write(text.data(), static_cast<std::streamsize>(text.size())));
  }
  fs::last_write_time(file, modified);
#else
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const int fd = ::open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
#endif
}

TEST(FileRegistry, EveryOperationSeesWhatAnotherProgramWroteSince) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  FileRegistry viewer(store);
  FileRegistry other(store);  // another program on the same store
  StoreValue(viewer, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile", REG_SZ, "one");
  HKEY key = 0;
  ASSERT_EQ(viewer.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Osmarin", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);

  // A hand edit of the same length in place, with the file's times put back: only the bytes
  // tell the change.
  std::string text = ReadFileBytes(store);
  text.replace(text.find("6f,6e,65"), 8, "74,77,6f");  // "one" becomes "two"
  RewriteKeepingTimes(store, text);
  std::string data(3, ' ');
  std::uint32_t size = 3;
  ASSERT_EQ(viewer.RegQueryValueExA(key, "OrvaneObjIDFile", nullptr, nullptr,
                                    reinterpret_cast<std::uint8_t*>(data.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(data, "two");

  // A change by the other program is seen through the handle opened before it, and the viewer's
  // next change keeps it.
  StoreValue(other, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "ByOther", REG_SZ, "b");
  EXPECT_EQ(QueryValue(viewer, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "ByOther").data, "b");
  const std::string mine = "m";
  ASSERT_EQ(viewer.RegSetValueExA(key, "ByViewer", 0, REG_SZ,
                                  reinterpret_cast<const std::uint8_t*>(mine.data()), 1),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(other, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "ByOther").data, "b");
  EXPECT_EQ(QueryValue(other, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "ByViewer").data, "m");

  // A key removed by hand is gone for the handle that names it, and is not made again.
  WriteFileBytes(store, "REGEDIT4\n");
  size = 3;
  EXPECT_EQ(viewer.RegQueryValueExA(key, "OrvaneObjIDFile", nullptr, nullptr, nullptr, &size),
            ERROR_KEY_DELETED);
  EXPECT_EQ(viewer.RegSetValueExA(key, "ByViewer", 0, REG_SZ,
                                  reinterpret_cast<const std::uint8_t*>(mine.data()), 1),
            ERROR_KEY_DELETED);
  EXPECT_EQ(ReadFileBytes(store), "REGEDIT4\n");
  EXPECT_EQ(viewer.RegCloseKey(key), ERROR_SUCCESS);
}

// Other programs reading the store while changes go in: another store object reading over and
// over, which shares the writers' lock, and then a program that holds the file open without
// sharing it for a moment (as editors and scanners do), while Windows refuses to replace a file
// that is open. No change whose call returned success is lost.
TEST(FileRegistry, ChangesWhileOtherProgramsReadTheStoreAreKept) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  FileRegistry registry(store);
  StoreValue(registry, HKEY_CURRENT_USER, "Software\\Read", "First", REG_SZ, "first");

  std::atomic<bool> changing{true};
  std::atomic<int> readsSeeingFirst{0};
  std::thread reader([&] {
    FileRegistry other(store);
    while (changing) {
      if (QueryValue(other, HKEY_CURRENT_USER, "Software\\Read", "First").data == "first") {
        ++readsSeeingFirst;
      }
    }
  });
  constexpr int kChanges = 20;
  for (int i = 0; i < kChanges; ++i) {
    StoreValue(registry, HKEY_CURRENT_USER, "Software\\Read", "N" + std::to_string(i), REG_SZ,
               std::to_string(i));
  }
  changing = false;
  reader.join();
  EXPECT_GT(readsSeeingFirst, 0);

  auto holder = std::make_unique<std::ifstream>(store, std::ios::binary);
  ASSERT_TRUE(holder->is_open());
  std::thread closer([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.reset();
  });
  StoreValue(registry, HKEY_CURRENT_USER, "Software\\Read", "WhileHeld", REG_SZ, "held");
  closer.join();

  FileRegistry fresh(store);
  for (int i = 0; i < kChanges; ++i) {
    EXPECT_EQ(QueryValue(fresh, HKEY_CURRENT_USER, "Software\\Read", "N" + std::to_string(i)).data,
              std::to_string(i));
  }
  EXPECT_EQ(QueryValue(fresh, HKEY_CURRENT_USER, "Software\\Read", "WhileHeld").data, "held");
}

TEST(FileRegistry, AHandEditedStoreKeepsItsCommentsThroughEveryLaterChange) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  WriteFileBytes(store,
                 "REGEDIT4\n"
                 "; Written by hand.  \n"
                 "\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Osmarin] \n"
                 "; The second install.\n"
                 "\"OrvaneObjIDFile\"=\"/old/Orvane4Objects.dat\"\t\n"
                 "   \n"
                 "; The end.\n");
  FileRegistry registry(store);
  ASSERT_EQ(StoreObjectIdFilePath(registry, "/new/Orvane4Objects.dat"), ERROR_SUCCESS);
  RegisterMod mod(registry, nullptr);
  const Settings settings = LoadSettings(mod);  // a first run: two keys and six values more
  EXPECT_EQ(settings.OrvaneObjIDFile, "/new/Orvane4Objects.dat");
  EXPECT_EQ(settings.Orvane5Folder, "D:\\");
  EXPECT_EQ(ReadFileBytes(store),
            "REGEDIT4\n"
            "; Written by hand.\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Osmarin]\n"
            "; The second install.\n"
            "\"OrvaneObjIDFile\"=\"/new/Orvane4Objects.dat\"\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Osmarin\\Kestrova]\n"
            "\"DestWADFolder\"=hex(1):43,3a,5c\n"
            "\"SourceWADFolder\"=hex(1):43,3a,5c\n"
            "\"ObjectsFolder\"=hex(1):43,3a,5c\n"
            "\"TextureFolder\"=hex(1):43,3a,5c\n"
            "\"LevelFolder\"=hex(1):43,3a,5c\n"
            "\"Orvane5Folder\"=hex(1):44,3a,5c\n"
            "; The end.\n");
}

TEST(FileRegistry, ADamagedStoreIsNeverWrittenAndSaysWhichLine) {
  TempDir dir;
  const fs::path store = dir / "registry.reg";
  const std::string damaged =
      "REGEDIT4\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Osmarin]\n"
      "\"OrvaneObjIDFile\"=\"/data/Orvane4Objects.dat\"\n"
      "\"DestWADFolder\"=hex(1):43,3a,5\n";
  WriteFileBytes(store, damaged);
  FileRegistry registry(store);

  HKEY key = 0;
  EXPECT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Osmarin", 0, KEY_READ, &key),
            ERROR_BADDB);
  ASSERT_TRUE(registry.lastFailure());
  EXPECT_EQ(DescribeStoreFailure(*registry.lastFailure()),
            store.string() + " line 5: a hex byte that is not two hex digits");
  EXPECT_EQ(registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Other", &key), ERROR_BADDB);
  EXPECT_EQ(registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, "", &key), ERROR_BADDB);
  EXPECT_EQ(registry.RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, nullptr, 0), ERROR_BADDB);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);

  // Settings read from it are all "Err", and it stays exactly as it was.
  RegisterMod mod(registry, nullptr);
  const Settings settings = LoadSettings(mod);
  EXPECT_EQ(settings.DestWADFolder, "Err");
  EXPECT_EQ(settings.OrvaneObjIDFile, "Err");
  EXPECT_EQ(ReadFileBytes(store), damaged);
  EXPECT_EQ(EntriesIn(dir.path()), 2u);  // the store and its lock file

  // Once repaired, it works again.
  WriteFileBytes(store, damaged.substr(0, damaged.rfind(",5")) + "\n");
  EXPECT_EQ(QueryValue(registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "DestWADFolder").data,
            "C:");
  EXPECT_FALSE(registry.lastFailure());
}

TEST(FileRegistry, AStoreThatIsAFolderCannotBeReadOrWritten) {
  TempDir dir;
  FileRegistry registry(dir.path());
  HKEY key = 0;
  EXPECT_EQ(registry.RegOpenKeyExA(HKEY_USERS, "", 0, KEY_READ, &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(registry.RegCreateKeyA(HKEY_USERS, "K", &key), ERROR_REGISTRY_IO_FAILED);
  ASSERT_TRUE(registry.lastFailure());
  EXPECT_NE(DescribeStoreFailure(*registry.lastFailure()).find("it is a folder"),
            std::string::npos);
}

#ifdef _WIN32
TEST(FileRegistry, TheDefaultStoreIsInTheRoamingApplicationDataFolder) {
  const char* saved = std::getenv("APPDATA");
  const std::string appData = saved != nullptr ? saved : "";
  ASSERT_FALSE(appData.empty());
  EXPECT_EQ(FileRegistry::DefaultStorePath(), fs::path(appData) / "quindle" / "registry.reg");

  ASSERT_EQ(::_putenv_s("APPDATA", "C:\\Users\\ana\\AppData\\Roaming"), 0);
  EXPECT_EQ(FileRegistry::DefaultStorePath(),
            fs::path("C:\\Users\\ana\\AppData\\Roaming\\quindle\\registry.reg"));
  // Where the variable is not an absolute path, the folder that the system knows.
  ASSERT_EQ(::_putenv_s("APPDATA", "relative"), 0);
  EXPECT_EQ(FileRegistry::DefaultStorePath(), fs::path(appData) / "quindle" / "registry.reg");
  ASSERT_EQ(::_putenv_s("APPDATA", appData.c_str()), 0);
}
#else
TEST(FileRegistry, TheDefaultStoreFollowsTheConfigurationFolderConvention) {
  struct Case {
    std::optional<std::string> xdgConfigHome;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/srv/cfg", "/srv/cfg/quindle/registry.reg"},
      {"", "/home/ana/.config/quindle/registry.reg"},
      {"relative/cfg", "/home/ana/.config/quindle/registry.reg"},
      {std::nullopt, "/home/ana/.config/quindle/registry.reg"},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> xdg =
      savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/ana", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgConfigHome.value_or("(unset)"));
    if (c.xdgConfigHome) {
      ::setenv("XDG_CONFIG_HOME", c.xdgConfigHome->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(FileRegistry::DefaultStorePath(), fs::path(c.expected));
  }
  ::setenv("HOME", home.c_str(), 1);
  if (xdg) {
    ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}
#endif

}  // namespace
}  // namespace quindle
