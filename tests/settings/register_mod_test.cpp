// Registry access through text paths: path splitting, the reads with their trimming and limits,
// key creation and writing, the format message, and the status of the latest registry call.

#include "settings/register_mod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/settings/backends.h"

namespace quindle {
namespace {

using testing::BackendNames;
using testing::Backends;
using testing::MemoryBackend;
using testing::QueryValue;
using testing::RecordingRegistry;
using testing::StoreValue;
using Call = RecordingRegistry::Call;

// What the message callback receives for a malformed path is this text followed by the path.
const std::string kFormatMessage = "Incorrect Format:\n\n";

// mod_ works on recorder_, which notes each call with its status and passes it on to the backend's
// registry. A test can thus check the exact sequence of calls, while Store and QueryValue use the
// backend directly and leave no trace in that list.
template <typename Backend>
class RegisterModTest : public ::testing::Test {
 protected:
  RegisterModTest()
      : recorder_(backend_.registry),
        mod_(recorder_, [this](const std::string& text) { messages_.push_back(text); }) {}

  // Stores a value as another program would, then forgets the calls that took.
  void Store(const std::string& subKey, const std::string& name, const std::string& data) {
    // Goes to backend_.registry, past recorder_, and makes the key if it is missing.
    StoreValue(backend_.registry, HKEY_LOCAL_MACHINE, subKey, name, REG_SZ, data);
  }
  // Handles still open in the backend. It must be back at zero after an operation, whether that
  // succeeded or not.
  std::size_t OpenHandles() const { return backend_.OpenHandleCount(); }

  // Members are constructed in the order declared here, so backend_ has to come before recorder_,
  // which refers to its registry, and recorder_ before mod_. messages_ also stands before mod_,
  // whose callback appends to it.
  Backend backend_;
  RecordingRegistry recorder_;
  std::vector<std::string> messages_;
  RegisterMod mod_;
};

// Each TYPED_TEST below runs once for every backend in the list, so all of them must show the same
// calls and statuses. The split tests touch no registry and use the memory backend alone.
TYPED_TEST_SUITE(RegisterModTest, Backends, BackendNames);

using SplitRegPathTest = RegisterModTest<MemoryBackend>;

TEST_F(SplitRegPathTest, SplitsWellFormedPathsAndLeavesMalformedOnes) {
  struct Case {
    std::string path;
    std::string pathAfter;
    HKEY root;
    bool malformed;
  };
  // A path is well formed when it starts with HKEY_ in capitals and does not end in a backslash.
  // It is cut at its first backslash, which is why HKEY_USERS\\x leaves \x. Whether the root is
  // known is a separate question: HKEY_Local_Machine is cut as usual and gives root 0 without a
  // message.
  const std::vector<Case> cases = {
      {"HKEY_LOCAL_MACHINE\\Software\\Osmarin", "Software\\Osmarin", HKEY_LOCAL_MACHINE, false},
      {"HKEY_CURRENT_USER", "", HKEY_CURRENT_USER, false},
      {"HKEY_DYN_DATA\\a\\b\\c", "a\\b\\c", HKEY_DYN_DATA, false},
      {"HKEY_USERS\\\\x", "\\x", HKEY_USERS, false},  // the sub-key is not checked
      {"HKEY_", "", 0, false},
      {"HKEY_Local_Machine\\Software", "Software", 0, false},  // well formed, unknown root
      {"hkey_local_machine\\Software", "hkey_local_machine\\Software", 0, true},
      {"HKEY_LOCAL_MACHINE\\Software\\", "HKEY_LOCAL_MACHINE\\Software\\", 0, true},
      {"HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE\\", 0, true},
      {"HKEY", "HKEY", 0, true},
      {"", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    messages_.clear();
    std::string path = c.path;
    // A value that is no root key, so that a 0 afterwards proves SplitRegPath set it, also for a
    // malformed path.
    HKEY root = 12345;
    mod_.SplitRegPath(path, root);
    EXPECT_EQ(path, c.pathAfter);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(messages_, c.malformed ? std::vector<std::string>{kFormatMessage + c.path}
                                     : std::vector<std::string>{});
  }
}

TEST(RootKeyFromName, KnowsExactlyTheSevenNames) {
  // The match is exact: another case, a blank at the end, a longer or shorter name and the usual
  // abbreviation all give 0.
  const std::vector<std::pair<std::string, HKEY>> cases = {
      {"HKEY_CLASSES_ROOT", 0x80000000},
      {"HKEY_CURRENT_USER", 0x80000001},
      {"HKEY_LOCAL_MACHINE", 0x80000002},
      {"HKEY_USERS", 0x80000003},
      {"HKEY_PERFORMANCE_DATA", 0x80000004},
      {"HKEY_CURRENT_CONFIG", 0x80000005},
      {"HKEY_DYN_DATA", 0x80000006},
      {"HKEY_local_machine", 0},
      {"HKEY_LOCAL_MACHINE ", 0},
      {"HKEY_LOCAL_MACHINEX", 0},
      {"HKEY_LOCAL", 0},
      {"HKLM", 0},
      {"", 0},
  };
  for (const auto& [name, root] : cases) {
    EXPECT_EQ(RegisterMod::RootKeyFromName(name), root) << name;
  }
}

TYPED_TEST(RegisterModTest, PathsWithoutAKnownRootMakeNoRegistryCall) {
  this->Store("Software\\Osmarin", "OrvaneObjIDFile", std::string("x\0", 2));
  this->mod_.ReadRegValue("HKEY_LOCAL_MACHINE\\Software\\Nothing", "v");  // leaves status 2
  ASSERT_EQ(this->mod_.LastRegStatus(), ERROR_FILE_NOT_FOUND);

  struct Case {
    std::string path;
    bool malformed;
  };
  // The first three paths are malformed and give a message; the last two are well formed with an
  // unknown root and fail silently. In neither case may an operation reach the registry.
  const std::vector<Case> cases = {
      {"", true},
      {"hkey_local_machine\\Software\\Osmarin", true},
      {"HKEY_LOCAL_MACHINE\\Software\\Osmarin\\", true},
      {"HKEY_", false},
      {"HKEY_Local_Machine\\Software\\Osmarin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    this->recorder_.Forget();
    this->messages_.clear();
    // Empty text, not "Err": "Err" stands for a registry call that failed, and here none was made.
    EXPECT_EQ(this->mod_.ReadRegValue(c.path, "OrvaneObjIDFile"), "");
    EXPECT_EQ(this->mod_.ReadRegString(c.path, "OrvaneObjIDFile"), "");
    this->mod_.CreateRegKey(c.path);
    this->mod_.WriteRegString(c.path, "OrvaneObjIDFile", "y");
    EXPECT_TRUE(this->recorder_.calls().empty());
    EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_FILE_NOT_FOUND);  // as the earlier call left it
    // Each operation shows the message once, with the path exactly as it received it; for the
    // empty path that is "Incorrect Format:" and the two line feeds alone.
    const std::vector<std::string> expected(c.malformed ? 4 : 0, kFormatMessage + c.path);
    EXPECT_EQ(this->messages_, expected);
  }
  // The stored value is still x with its zero, so the "y" of the write calls went nowhere, not
  // even for the path that differs from the real key only by its last backslash.
  EXPECT_EQ(QueryValue(this->backend_.registry, HKEY_LOCAL_MACHINE, "Software\\Osmarin",
                       "OrvaneObjIDFile")
                .data,
            std::string("x\0", 2));
}

TYPED_TEST(RegisterModTest, ReadRegValueGivesTheStoredBytesAsText) {
  // Longer than the buffer of ReadRegString and with a zero in the middle: ReadRegValue must
  // neither limit the length nor stop at the zero.
  std::string large(1000, 'q');
  large[500] = '\0';
  const std::vector<std::string> cases = {
      "C:\\", std::string("D:\\\0", 4),  // ends in U+0000
      "",     std::string("\0\0", 2),   "  blanks stay  ", large,
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "v" + std::to_string(i);
    this->Store("Software\\Osmarin\\Kestrova", name, cases[i]);
    this->recorder_.Forget();
    EXPECT_EQ(this->mod_.ReadRegValue("HKEY_LOCAL_MACHINE\\Software\\Osmarin\\Kestrova", name),
              cases[i]);
    // The first query learns the size (too small a buffer unless the data fits one byte).
    const LONG firstQuery = cases[i].size() <= 1 ? ERROR_SUCCESS : ERROR_MORE_DATA;
    // The second query is made even when the first has succeeded, so the sequence is the same for
    // the empty value as for 1000 bytes.
    EXPECT_EQ(this->recorder_.calls(), (std::vector<Call>{{"RegOpenKeyExA", 0},
                                                          {"RegQueryValueExA", firstQuery},
                                                          {"RegQueryValueExA", 0},
                                                          {"RegCloseKey", 0}}));
    EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_SUCCESS);
    EXPECT_EQ(this->OpenHandles(), 0u);
  }
}

TYPED_TEST(RegisterModTest, ReadsOfAMissingKeyOrValueGiveErr) {
  this->Store("Software\\Osmarin", "Other", "x");
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Osmarin";
  struct Case {
    std::string path;
    std::vector<Call> valueCalls;   // ReadRegValue's
    std::vector<Call> stringCalls;  // ReadRegString's
    LONG lastStatus;
  };
  // When the key cannot be opened there is no handle, so no query and no close follow and the
  // status stays 2. When only the value is missing, ReadRegValue still makes its second query,
  // while ReadRegString makes just one.
  const std::vector<Case> cases = {
      {key + "\\Kestrova", {{"RegOpenKeyExA", 2}}, {{"RegOpenKeyExA", 2}}, ERROR_FILE_NOT_FOUND},
      {key,
       {{"RegOpenKeyExA", 0}, {"RegQueryValueExA", 2}, {"RegQueryValueExA", 2}, {"RegCloseKey", 0}},
       {{"RegOpenKeyExA", 0}, {"RegQueryValueExA", 2}, {"RegCloseKey", 0}},
       ERROR_SUCCESS},  // the close was the latest call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    this->recorder_.Forget();
    EXPECT_EQ(this->mod_.ReadRegValue(c.path, "OrvaneObjIDFile"), "Err");
    EXPECT_EQ(this->recorder_.calls(), c.valueCalls);
    EXPECT_EQ(this->mod_.LastRegStatus(), c.lastStatus);
    this->recorder_.Forget();
    EXPECT_EQ(this->mod_.ReadRegString(c.path, "OrvaneObjIDFile"), "Err");
    EXPECT_EQ(this->recorder_.calls(), c.stringCalls);
    EXPECT_EQ(this->mod_.LastRegStatus(), c.lastStatus);
    EXPECT_EQ(this->OpenHandles(), 0u);
  }
}

TYPED_TEST(RegisterModTest, ReadRegStringTrimsBlanksAndTakesOffTheLastCharacter) {
  struct Case {
    std::string stored;
    std::string read;
  };
  const std::vector<Case> cases = {
      {std::string("D:\\\0", 4), "D:\\"},
      {"D:\\", "D:"},  // stored without a terminating zero
      {std::string("  D:\\  \0", 8), "D:\\  "},
      {"  D:\\  ", "D:"},
      {std::string("\0", 1), ""},
      {std::string("   \0", 4), ""},
      {std::string("a\0b\0", 4), std::string("a\0b", 3)},
      {std::string(254, 'p') + '\0', std::string(254, 'p')},  // 255 bytes: fits
      // Stored without a terminating zero and empty, or only blanks: nothing is left to take
      // off, and the read gives empty text.
      {"", ""},
      {"   ", ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "v" + std::to_string(i);
    this->Store("Software\\Osmarin", name, cases[i].stored);
    this->recorder_.Forget();
    EXPECT_EQ(this->mod_.ReadRegString("HKEY_LOCAL_MACHINE\\Software\\Osmarin", name),
              cases[i].read);
    // One query into a buffer of fixed size, without asking for the length first as ReadRegValue
    // does.
    EXPECT_EQ(
        this->recorder_.calls(),
        (std::vector<Call>{{"RegOpenKeyExA", 0}, {"RegQueryValueExA", 0}, {"RegCloseKey", 0}}));
  }

  // 256 bytes do not fit its buffer.
  this->Store("Software\\Osmarin", "long", std::string(255, 'p') + '\0');
  this->recorder_.Forget();
  // One byte more than the longest case above. The query gives 234, ERROR_MORE_DATA, and the
  // result is "Err" rather than the part that would fit.
  EXPECT_EQ(this->mod_.ReadRegString("HKEY_LOCAL_MACHINE\\Software\\Osmarin", "long"), "Err");
  EXPECT_EQ(
      this->recorder_.calls(),
      (std::vector<Call>{{"RegOpenKeyExA", 0}, {"RegQueryValueExA", 234}, {"RegCloseKey", 0}}));
  EXPECT_EQ(this->OpenHandles(), 0u);
}

TYPED_TEST(RegisterModTest, WriteRegStringStoresTheTextWithoutATerminatingZero) {
  // A single RegCreateKeyA makes all three levels, and the handle it returns is closed at once;
  // the write below opens the key anew.
  this->mod_.CreateRegKey("HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova");
  EXPECT_EQ(this->recorder_.calls(), (std::vector<Call>{{"RegCreateKeyA", 0}, {"RegCloseKey", 0}}));
  this->recorder_.Forget();

  this->mod_.WriteRegString("HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova", "DestWADFolder",
                            "C:\\");
  EXPECT_EQ(this->recorder_.calls(),
            (std::vector<Call>{{"RegOpenKeyExA", 0}, {"RegSetValueExA", 0}, {"RegCloseKey", 0}}));
  const auto stored = QueryValue(this->backend_.registry, HKEY_LOCAL_MACHINE,
                                 "Software\\Osmarin\\Kestrova", "DestWADFolder");
  EXPECT_EQ(stored.type, REG_SZ);
  EXPECT_EQ(stored.data, "C:\\");  // 3 bytes
  // Read with ReadRegValue because ReadRegString would take off the last character of data stored
  // without a zero and give "C:".
  EXPECT_EQ(
      this->mod_.ReadRegValue("HKEY_LOCAL_MACHINE\\Software\\Osmarin\\Kestrova", "DestWADFolder"),
      "C:\\");
  EXPECT_EQ(this->OpenHandles(), 0u);
}

TYPED_TEST(RegisterModTest, WriteRegStringIntoAMissingKeyWritesNothing) {
  this->mod_.WriteRegString("HKEY_LOCAL_MACHINE\\Software\\Osmarin", "DestWADFolder", "C:\\");
  EXPECT_EQ(this->recorder_.calls(), (std::vector<Call>{{"RegOpenKeyExA", 2}}));
  EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_FILE_NOT_FOUND);
  const RegistryContent* tree = this->backend_.Content();
  ASSERT_NE(tree, nullptr);
  // WriteRegString opens the key and does not create it, so not even the parent Software may
  // appear. CreateRegKey has to come first.
  EXPECT_TRUE(tree->Root(HKEY_LOCAL_MACHINE)->SubKeys().empty());
}

TYPED_TEST(RegisterModTest, KeysAreClosedAfterAFailedCallAndTheStatusIsTheLatestCalls) {
  this->Store("Software\\Osmarin", "OrvaneObjIDFile", std::string("x\0", 2));
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Osmarin";

  // The write is refused, yet the status afterwards is success, because closing the key was the
  // later call. LastRegStatus alone does not tell whether a write worked.
  this->recorder_.Force("RegSetValueExA", ERROR_ACCESS_DENIED);
  this->mod_.WriteRegString(key, "OrvaneObjIDFile", "y");
  EXPECT_EQ(this->recorder_.calls(),
            (std::vector<Call>{{"RegOpenKeyExA", 0}, {"RegSetValueExA", 5}, {"RegCloseKey", 0}}));
  EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_SUCCESS);

  this->recorder_.Forget();
  // Forget clears the recorded calls but not the forced statuses: this one still applies to the
  // closes at the end of the test, where it gives the last status of 6.
  this->recorder_.Force("RegCloseKey", ERROR_INVALID_HANDLE);
  this->mod_.CreateRegKey(key);
  EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_INVALID_HANDLE);

  this->recorder_.Forget();
  // A failed create yields no handle, so nothing is closed and its own status of 5 remains the
  // latest.
  this->recorder_.Force("RegCreateKeyA", ERROR_ACCESS_DENIED);
  this->mod_.CreateRegKey(key);
  EXPECT_EQ(this->recorder_.calls(), (std::vector<Call>{{"RegCreateKeyA", 5}}));  // no close
  EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_ACCESS_DENIED);

  this->recorder_.Forget();
  this->recorder_.Force("RegQueryValueExA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(this->mod_.ReadRegValue(key, "OrvaneObjIDFile"), "Err");
  EXPECT_EQ(this->mod_.ReadRegString(key, "OrvaneObjIDFile"), "Err");
  EXPECT_EQ(this->mod_.LastRegStatus(), ERROR_INVALID_HANDLE);  // the forced close
  EXPECT_EQ(this->recorder_.calls().back(), (Call{"RegCloseKey", 6}));
}

}  // namespace
}  // namespace quindle
