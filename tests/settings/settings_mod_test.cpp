// The settings loader: first run, later starts, missing values, and a store it cannot write.

#include "settings/settings_mod.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/settings/backends.h"

namespace quindle {
namespace {

using testing::BackendNames;
using testing::Backends;
using testing::ChildChecks;
using testing::QueryValue;
using testing::RecordingRegistry;
using testing::StoreValue;
using Call = RecordingRegistry::Call;

// Checks how LoadSettings fills a Settings from the registry, and which registry calls it makes to
// do so. The fixture stacks a RegisterMod on a RecordingRegistry on a backend, so a test can
// compare the loaded fields, the sequence of calls with their statuses, and the bytes left in the
// store. A missing DestWADFolder, or one that reads as "Err" in any letter case, leads to a first
// run that creates the keys and writes defaults; other missing values just read as "Err". Tests
// prepare the store through the backend directly and call Forget() where earlier loads would blur
// the record.
constexpr const char* kFolderKey = "Software\\Osmarin\\Kestrova";
// Holds OrvaneObjIDFile, while the six folder values live one key further down in kFolderKey.
constexpr const char* kParentKey = "Software\\Osmarin";

// The store after a first run on an empty one: keys as created, "software" in lower case, and
// the six defaults of 3 bytes each in the order written.
const std::string kAfterFirstRun =
    "REGEDIT4\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\software]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\software\\Osmarin]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova]\n"
    "\"DestWADFolder\"=hex(1):43,3a,5c\n"
    "\"SourceWADFolder\"=hex(1):43,3a,5c\n"
    "\"ObjectsFolder\"=hex(1):43,3a,5c\n"
    "\"TextureFolder\"=hex(1):43,3a,5c\n"
    "\"LevelFolder\"=hex(1):43,3a,5c\n"
    "\"Orvane5Folder\"=hex(1):44,3a,5c\n";

// Fixes the order that the expected lists in the tests follow: the six folders first, the
// object-ID file last. A field added to Settings has to be added here too, or no comparison will
// cover it.
std::vector<std::string> Fields(const Settings& s) {
  return {s.DestWADFolder, s.SourceWADFolder, s.ObjectsFolder,  s.TextureFolder,
          s.LevelFolder,   s.Orvane5Folder,   s.OrvaneObjIDFile};
}

template <typename Backend>
class LoadSettingsTest : public ::testing::Test {
 protected:
  LoadSettingsTest() : recorder_(backend_.registry), mod_(recorder_, nullptr) {}

  // Writes through backend_.registry and not through recorder_, with the data passed on as given;
  // a terminating zero has to be part of the string.
  void Store(const std::string& subKey, const std::string& name, const std::string& data) {
    StoreValue(backend_.registry, HKEY_LOCAL_MACHINE, subKey, name, REG_SZ, data);
  }

  // Members are built in the order declared here. recorder_ needs backend_.registry and mod_ needs
  // recorder_, so this order must stay.
  Backend backend_;
  RecordingRegistry recorder_;
  RegisterMod mod_;
};

TYPED_TEST_SUITE(LoadSettingsTest, Backends, BackendNames);

TYPED_TEST(LoadSettingsTest, AFirstRunCreatesBothKeysAndWritesTheSixDefaults) {
  const Settings settings = LoadSettings(this->mod_);
  EXPECT_EQ(Fields(settings),
            (std::vector<std::string>{"C:\\", "C:\\", "C:\\", "C:\\", "C:\\", "D:\\", "Err"}));
  // Compares the whole store, so an extra key, a missing value or another order of writing fails
  // the test.
  EXPECT_EQ(this->backend_.StoreBytes(), TypeParam::AsListed(kAfterFirstRun));

  // Each entry pairs a call with the status it returned. The 2 is ERROR_FILE_NOT_FOUND: the store
  // is empty, so the folder key can't be opened.
  std::vector<Call> expected = {{"RegOpenKeyExA", 2},  // the first-run test
                                {"RegCreateKeyA", 0},
                                {"RegCloseKey", 0},
                                {"RegCreateKeyA", 0},
                                {"RegCloseKey", 0}};
  for (int i = 0; i < 6; ++i) {
    expected.insert(expected.end(),
                    {{"RegOpenKeyExA", 0}, {"RegSetValueExA", 0}, {"RegCloseKey", 0}});
  }
  for (int i = 0; i < 6; ++i) {
    // The 234 is ERROR_MORE_DATA: the first query passes a buffer too small for the data, and the
    // second query gets it.
    expected.insert(expected.end(), {{"RegOpenKeyExA", 0},
                                     {"RegQueryValueExA", 234},
                                     {"RegQueryValueExA", 0},
                                     {"RegCloseKey", 0}});
  }
  // OrvaneObjIDFile has no default. Its key exists by now, so the open succeeds, the query finds
  // nothing, and the field becomes "Err".
  expected.insert(expected.end(),
                  {{"RegOpenKeyExA", 0}, {"RegQueryValueExA", 2}, {"RegCloseKey", 0}});
  EXPECT_EQ(this->recorder_.calls(), expected);
  EXPECT_EQ(this->backend_.OpenHandleCount(), 0u);
}

TYPED_TEST(LoadSettingsTest, AStartAfterAFirstRunWritesNothing) {
  LoadSettings(this->mod_);
  this->Store(kParentKey, "OrvaneObjIDFile", std::string("/data/Orvane4Objects.dat\0", 25));
  const std::string before = this->backend_.StoreBytes();
  // Drops the calls of the first load. Its creations would otherwise still be listed in Changes()
  // and fail the check below.
  this->recorder_.Forget();

  const Settings settings = LoadSettings(this->mod_);
  EXPECT_EQ(settings.DestWADFolder, "C:\\");
  EXPECT_EQ(settings.OrvaneObjIDFile, "/data/Orvane4Objects.dat");
  EXPECT_TRUE(this->recorder_.Changes().empty());
  EXPECT_EQ(this->backend_.StoreBytes(), before);
}

TYPED_TEST(LoadSettingsTest, MissingValuesReadAsErrAndOnlyTheFirstStartsAFirstRun) {
  // Every value but LevelFolder: no first run, and LevelFolder reads "Err".
  for (const char* name :
       {"DestWADFolder", "SourceWADFolder", "ObjectsFolder", "TextureFolder", "Orvane5Folder"}) {
    // Each value contains its own name, so a field filled from the wrong value is noticed.
    this->Store(kFolderKey, name, std::string("E:\\") + name);
  }
  this->recorder_.Forget();
  Settings settings = LoadSettings(this->mod_);
  EXPECT_EQ(Fields(settings), (std::vector<std::string>{"E:\\DestWADFolder", "E:\\SourceWADFolder",
                                                        "E:\\ObjectsFolder", "E:\\TextureFolder",
                                                        "Err", "E:\\Orvane5Folder", "Err"}));
  EXPECT_TRUE(this->recorder_.Changes().empty());

  // Every value but DestWADFolder: the first run replaces them all with the defaults.
  TypeParam other;
  for (const char* name :
       {"SourceWADFolder", "ObjectsFolder", "TextureFolder", "LevelFolder", "Orvane5Folder"}) {
    StoreValue(other.registry, HKEY_LOCAL_MACHINE, kFolderKey, name, REG_SZ, "E:\\old");
  }
  RegisterMod otherMod(other.registry, nullptr);
  settings = LoadSettings(otherMod);
  EXPECT_EQ(Fields(settings),
            (std::vector<std::string>{"C:\\", "C:\\", "C:\\", "C:\\", "C:\\", "D:\\", "Err"}));
}

TYPED_TEST(LoadSettingsTest, AStoredErrInAnyLetterCaseStartsAFirstRun) {
  struct Case {
    std::string stored;
    bool firstRun;
  };
  // The comparison takes in the whole text. A zero byte at the end, a blank in front or a longer
  // path that ends in "err" makes it an ordinary folder.
  const std::vector<Case> cases = {
      {"Err", true},
      {"ERR", true},
      {"err", true},
      {"eRr", true},
      {std::string("Err\0", 4), false},  // reads as "Err" and a U+0000
      {" err", false},
      {"E:\\err", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TypeParam backend;
    StoreValue(backend.registry, HKEY_LOCAL_MACHINE, kFolderKey, "DestWADFolder", REG_SZ, c.stored);
    RegisterMod mod(backend.registry, nullptr);
    const Settings settings = LoadSettings(mod);
    EXPECT_EQ(settings.DestWADFolder, c.firstRun ? "C:\\" : c.stored);
    // LevelFolder is never stored by the test, so it tells the two outcomes apart: "C:\" if the
    // defaults were written, "Err" if not.
    EXPECT_EQ(settings.LevelFolder, c.firstRun ? "C:\\" : "Err");
  }
}

TYPED_TEST(LoadSettingsTest, TheObjectIdFileIsReadAsATextWithItsTerminatingZero) {
  struct Case {
    std::string stored;
    std::string loaded;
  };
  // Blanks in front are dropped and those before the zero stay. The limit is 255 stored bytes with
  // the zero: 254 letters load, while 255 letters make 256 bytes and read as "Err".
  const std::vector<Case> cases = {
      {std::string("\0", 1), ""},  // the object-ID file beside the program
      {std::string("/data/Orvane4Objects.dat\0", 25), "/data/Orvane4Objects.dat"},
      {std::string("  /data/x.dat \0", 15), "/data/x.dat "},
      {std::string(254, 'p') + '\0', std::string(254, 'p')},
      {std::string(255, 'p') + '\0', "Err"},
      {"Err", "Er"},  // stored without its zero: its own last character goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.size());
    // The store is shared by all cases, and each one replaces the value before. The first load
    // performs a first run, which must leave this value alone since it is not among the six
    // defaults.
    this->Store(kParentKey, "OrvaneObjIDFile", c.stored);
    EXPECT_EQ(LoadSettings(this->mod_).OrvaneObjIDFile, c.loaded);
  }
}

TYPED_TEST(LoadSettingsTest, AStoredObjectIdFilePathReadsBackAsItselfOrIsRefused) {
  struct Case {
    std::string path;
    std::optional<ObjectIdFilePathFault> fault;
  };
  // A path with a blank in front is refused because loading would drop the blank and give back a
  // different path. Blanks at the end survive loading, so they are allowed.
  const std::vector<Case> cases = {
      {"/data/Orvane4Objects.dat", std::nullopt},
      {"", std::nullopt},
      {"/data/x y.dat  ", std::nullopt},  // the terminating zero keeps the blanks at the end
      {"relative.dat", std::nullopt},
      {std::string(kMaxObjectIdFilePath, 'p'), std::nullopt},
      {std::string(kMaxObjectIdFilePath + 1, 'p'), ObjectIdFilePathFault::TooLong},
      {"  /x y.dat", ObjectIdFilePathFault::LeadingBlank},
      {" ", ObjectIdFilePathFault::LeadingBlank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FindObjectIdFilePathFault(c.path), c.fault);
    // A new store for each case: after a refusal, "Err" then proves that nothing was written, as
    // no earlier path can be found instead.
    TypeParam backend;
    const LONG status = StoreObjectIdFilePath(backend.registry, c.path);
    RegisterMod mod(backend.registry, nullptr);
    if (c.fault) {
      EXPECT_EQ(status, ERROR_INVALID_PARAMETER);
      EXPECT_EQ(LoadSettings(mod).OrvaneObjIDFile, "Err");
    } else {
      EXPECT_EQ(status, ERROR_SUCCESS);
      EXPECT_EQ(LoadSettings(mod).OrvaneObjIDFile, c.path);
    }
  }
}

TYPED_TEST(LoadSettingsTest, WithoutWriteAccessNothingIsCreatedAndEveryStartTriesAgain) {
  // Gives the store some content that must survive, including the key "Software" itself, so the
  // refused creations concern the keys below it.
  this->Store("Software\\Other", "Unrelated", "x");
  const std::string before = this->backend_.StoreBytes();
  // Both starts run in a child process that has given up write access. The two changes per start
  // are the two refused creations: without the key, opening it to write a default fails as well.
  // Entry 1 of the calls is the first creation, as entry 0 is the first-run test.
  EXPECT_EXIT(
      {
        this->backend_.DenyWrites();
        ChildChecks checks;
        for (int start = 1; start <= 2; ++start) {
          this->recorder_.Forget();
          const Settings settings = LoadSettings(this->mod_);
          checks.Equal(Fields(settings), std::vector<std::string>(7, "Err"), "fields");
          checks.Equal(this->recorder_.Changes().size(), 2u, "creations tried");
          checks.Equal(this->recorder_.calls()[1], Call{"RegCreateKeyA", ERROR_ACCESS_DENIED},
                       "first creation");
        }
        checks.Equal(QueryValue(this->backend_.registry, HKEY_LOCAL_MACHINE, kParentKey, "").status,
                     ERROR_FILE_NOT_FOUND, "no key created");
        checks.Equal(this->backend_.StoreBytes(), before, "store");
        checks.Exit();
      },
      ::testing::ExitedWithCode(0), "");
  // Looks at the store once more from the parent process, after the child has ended.
  EXPECT_EQ(this->backend_.StoreBytes(), before);
}

}  // namespace
}  // namespace quindle
