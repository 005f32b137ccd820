// The five registry operations, as the settings rely on them, for every backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/registry_api.h"
#include "tests/settings/backends.h"
#include "testsupport/bytes.h"

namespace quindle {
namespace {

using testing::AllByteValues;
using testing::BackendNames;
using testing::Backends;
using testing::BytePointerOf;
using testing::ChildChecks;
using testing::QueryValue;
using testing::StoreValue;

// Runs one shared set of typed tests against each type in Backends, and so pins down which
// statuses, bytes and names the settings code may count on. A test acts through api(), either with
// the raw calls or with StoreValue and QueryValue, and then judges the result by reading back
// through the same interface or by walking the key tree that backend_.Content() returns. The tree
// shows what the calls can't, such as the letter case a key was created with or a key left behind
// by a refused call. OpenHandles() serves as the leak check, so a test closes what it opened
// before asking for zero. GoogleTest builds a new fixture for each test, so no test sees the keys
// of another through backend_.
template <typename Backend>
class RegistryContract : public ::testing::Test {
 protected:
  // The base class depends on a template parameter, so test bodies must write this->api(); the
  // bare name would not be looked up there.
  RegistryApi& api() { return backend_.registry; }
  std::size_t OpenHandles() const { return backend_.OpenHandleCount(); }

  // Tests rely on this starting without keys or values: the one on refused names expects
  // HKEY_CURRENT_USER to be empty at its end.
  Backend backend_;
};

TYPED_TEST_SUITE(RegistryContract, Backends, BackendNames);

TYPED_TEST(RegistryContract, StoresExactlyTheBytesGivenWithTheirType) {
  struct Case {
    std::uint32_t type;
    std::string data;
  };
  // Data with zero bytes needs the std::string constructor that takes a length. From a plain
  // literal, "a\0b\0\0" would become the single byte "a" instead of five bytes, and the case would
  // test nothing.
  const std::vector<Case> cases = {
      {REG_SZ, "C:\\"},                          // no terminating zero added
      {REG_SZ, std::string("D:\\\0", 4)},        // one kept
      {REG_SZ, ""},                              // empty
      {REG_SZ, std::string("a\0b\0\0", 5)},      // zeros inside
      {REG_SZ, "two\nlines \"quoted\" \\ end"},  // line feed, quotes, backslash
      {REG_BINARY, AllByteValues()},
      {0x12345678, std::string("\xff\x00\x80", 3)},
  };
  // All values, v0 to v6, are stored before the first is read, so a store that disturbs a
  // neighbouring value shows up in the second loop.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    StoreValue(this->api(), HKEY_CURRENT_USER, "Data", "v" + std::to_string(i), cases[i].type,
               cases[i].data);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto read = QueryValue(this->api(), HKEY_CURRENT_USER, "Data", "v" + std::to_string(i));
    ASSERT_EQ(read.status, ERROR_SUCCESS);
    EXPECT_EQ(read.type, cases[i].type);
    EXPECT_EQ(read.data, cases[i].data);
  }
  // Storing again replaces type and data.
  StoreValue(this->api(), HKEY_CURRENT_USER, "Data", "v0", REG_BINARY, "xy");
  // v0 held three bytes of REG_SZ and now gets two of REG_BINARY. The shorter data would reveal a
  // leftover tail of the old value.
  const auto replaced = QueryValue(this->api(), HKEY_CURRENT_USER, "Data", "v0");
  EXPECT_EQ(replaced.type, REG_BINARY);
  EXPECT_EQ(replaced.data, "xy");
  // StoreValue and QueryValue take no handle from the test, so any they open must be closed again
  // by the time they return.
  EXPECT_EQ(this->OpenHandles(), 0u);
}

TYPED_TEST(RegistryContract, QueryFillsOnlyABufferThatHoldsTheData) {
  StoreValue(this->api(), HKEY_LOCAL_MACHINE, "Q", "six", REG_BINARY, "abcdef");
  HKEY key = 0;
  ASSERT_EQ(this->api().RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Q", 0, KEY_READ, &key), ERROR_SUCCESS);

  struct Case {
    std::uint32_t bufferSize;  // as passed in
    LONG status;
    std::string bufferAfter;  // an 8-byte buffer that held "xxxxxxxx"
  };
  // The data is six bytes, so 5 and 6 are the two sides of the limit. Size 0 with a real buffer
  // counts as too small and gives ERROR_MORE_DATA, unlike the call without a buffer further down,
  // which succeeds.
  const std::vector<Case> cases = {
      {0, ERROR_MORE_DATA, "xxxxxxxx"},
      {5, ERROR_MORE_DATA, "xxxxxxxx"},
      {6, ERROR_SUCCESS, "abcdefxx"},
      {8, ERROR_SUCCESS, "abcdefxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    // The fill makes each written byte visible. At size 5 no part of the data may be copied, and
    // at size 8 the last two bytes must stay as they were.
    std::string buffer(8, 'x');
    std::uint32_t size = c.bufferSize;
    // Starts as a type other than the stored one, so the check below proves that the type is
    // reported even when the data did not fit.
    std::uint32_t type = REG_SZ;
    EXPECT_EQ(this->api().RegQueryValueExA(key, "six", nullptr, &type,
                                           reinterpret_cast<std::uint8_t*>(buffer.data()), &size),
              c.status);
    EXPECT_EQ(size, 6u);  // the data's size, whether it fitted or not
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(buffer, c.bufferAfter);
  }

  // Without a buffer, the size alone; with a buffer, a size is needed.
  std::uint32_t size = 0;
  // The size goes in as 0 and comes back as 6. Callers can use this to learn how large a buffer to
  // allocate before asking for the data.
  EXPECT_EQ(this->api().RegQueryValueExA(key, "six", nullptr, nullptr, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  std::uint8_t byte = 0;
  EXPECT_EQ(this->api().RegQueryValueExA(key, "six", nullptr, nullptr, &byte, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(this->api().RegCloseKey(key), ERROR_SUCCESS);
}

TYPED_TEST(RegistryContract, MissingKeyOrValueIsNotFoundAndNothingIsCreated) {
  // Creates the parent key with one value, so the lookups below fail at the last step of the path
  // or at the value name, not at the first key.
  StoreValue(this->api(), HKEY_LOCAL_MACHINE, "Software\\Osmarin", "Other", REG_SZ, "x");
  // Opening for writing must not create the key either; that is left to RegCreateKeyA.
  for (const REGSAM access : {KEY_READ, KEY_WRITE}) {
    HKEY key = 0;
    EXPECT_EQ(this->api().RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Osmarin\\Kestrova", 0,
                                        access, &key),
              ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(
      QueryValue(this->api(), HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile").status,
      ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryValue(this->api(), HKEY_LOCAL_MACHINE, "Software\\Osmarin\\Kestrova", "x").status,
            ERROR_FILE_NOT_FOUND);

  const RegistryContent* tree = this->backend_.Content();
  ASSERT_NE(tree, nullptr);
  const RegistryKey* parent = tree->Find(HKEY_LOCAL_MACHINE, {"Software", "Osmarin"});
  ASSERT_NE(parent, nullptr);
  // The parent still has no sub-key and just the value "Other", so none of the failed lookups left
  // a trace.
  EXPECT_TRUE(parent->SubKeys().empty());
  EXPECT_EQ(parent->values().size(), 1u);
  EXPECT_EQ(this->OpenHandles(), 0u);
}

TYPED_TEST(RegistryContract, CreateMakesEveryKeyAlongThePathAndOpensAnExistingOne) {
  HKEY created = 0;
  // One call makes three keys, one below the other. The spelling used here is the one the tree
  // must keep.
  ASSERT_EQ(this->api().RegCreateKeyA(HKEY_LOCAL_MACHINE, "software\\Osmarin\\Kestrova", &created),
            ERROR_SUCCESS);
  HKEY opened = 0;
  // Finds the middle key of that path although the case differs. Had it made a second key instead,
  // the value set through this handle would not turn up under "Osmarin" below.
  ASSERT_EQ(this->api().RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OSMARIN", &opened),
            ERROR_SUCCESS);
  const std::string data = "C:\\";
  // The length 3 leaves out the terminating zero, and the read at the end must return just those
  // three bytes.
  EXPECT_EQ(
      this->api().RegSetValueExA(opened, "OrvaneObjIDFile", 0, REG_SZ, BytePointerOf(data), 3),
      ERROR_SUCCESS);
  EXPECT_EQ(this->api().RegCloseKey(opened), ERROR_SUCCESS);
  EXPECT_EQ(this->api().RegCloseKey(created), ERROR_SUCCESS);

  const RegistryContent* tree = this->backend_.Content();
  ASSERT_NE(tree, nullptr);
  const RegistryKey* software = tree->Find(HKEY_LOCAL_MACHINE, {"Software"});
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(software->name(), "software");  // the case it was created with
  const RegistryKey* osmarin = software->FindSubKey("osmarin");
  ASSERT_NE(osmarin, nullptr);
  EXPECT_EQ(osmarin->name(), "Osmarin");
  ASSERT_EQ(osmarin->SubKeys().size(), 1u);
  EXPECT_EQ(osmarin->SubKeys()[0]->name(), "Kestrova");
  EXPECT_EQ(
      QueryValue(this->api(), HKEY_LOCAL_MACHINE, "Software\\Osmarin", "OrvaneObjIDFile").data,
      "C:\\");
}

TYPED_TEST(RegistryContract, KeyAndValueNamesMatchRegardlessOfLetterCase) {
  // Windows-1252 letters beyond A-Z fold too: 0xC4 is the capital of 0xE4.
  StoreValue(this->api(), HKEY_CURRENT_USER, "\xC4rger\\Sub", "OrvaneObjIDFile", REG_SZ, "one");
  // A hex escape in a literal takes in all hex digits that follow it. These names work because the
  // next letter is r or R; a letter from a to f would become part of the escape.
  StoreValue(this->api(), HKEY_CURRENT_USER, "\xE4RGER\\sub", "ORVANEOBJIDFILE", REG_SZ, "two");
  const auto read = QueryValue(this->api(), HKEY_CURRENT_USER, "\xE4rger\\SUB", "orvaneobjidfile");
  EXPECT_EQ(read.status, ERROR_SUCCESS);
  EXPECT_EQ(read.data, "two");

  const RegistryContent* tree = this->backend_.Content();
  ASSERT_NE(tree, nullptr);
  const RegistryKey* key = tree->Find(HKEY_CURRENT_USER, {"\xC4rger", "Sub"});
  ASSERT_NE(key, nullptr);
  // One key at the root and one value inside it show that the second store went to the existing
  // entries and did not add a twin in other letters.
  EXPECT_EQ(tree->Root(HKEY_CURRENT_USER)->SubKeys().size(), 1u);
  ASSERT_EQ(key->values().size(), 1u);
  EXPECT_EQ(key->values()[0].name, "OrvaneObjIDFile");  // the name it was created with
}

TYPED_TEST(RegistryContract, EverySevenRootKeysHoldKeysAndValuesOfTheirOwn) {
  // All roots are filled before any is read. If two shared their content, the later name would
  // have replaced the earlier one, and the second loop would find the wrong text.
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    StoreValue(this->api(), root.key, "Sub", "name", REG_SZ, std::string(root.name));
    // An empty sub-key is the root key itself, whether opened or created.
    HKEY self = 0;
    ASSERT_EQ(this->api().RegOpenKeyExA(root.key, "", 0, KEY_READ, &self), ERROR_SUCCESS);
    EXPECT_EQ(self, root.key);
    ASSERT_EQ(this->api().RegCreateKeyA(root.key, "", &self), ERROR_SUCCESS);
    EXPECT_EQ(self, root.key);
    const std::string data = "at the root";
    // A predefined root key is used directly as a handle, without being opened first. The empty
    // value name is a valid name of its own.
    EXPECT_EQ(this->api().RegSetValueExA(root.key, "", 0, REG_SZ, BytePointerOf(data),
                                         static_cast<std::uint32_t>(data.size())),
              ERROR_SUCCESS);
    // Here self equals the root key. Closing it succeeds but must not make it unusable, because
    // the second loop goes on reading through it.
    EXPECT_EQ(this->api().RegCloseKey(self), ERROR_SUCCESS);
  }
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    SCOPED_TRACE(root.name);
    EXPECT_EQ(QueryValue(this->api(), root.key, "sub", "name").data, root.name);
    EXPECT_EQ(QueryValue(this->api(), root.key, "", "").data, "at the root");
  }
}

TYPED_TEST(RegistryContract, OnlyOpenHandlesAndTheSevenRootKeysAreHandles) {
  StoreValue(this->api(), HKEY_CURRENT_USER, "A", "v", REG_SZ, "x");
  HKEY key = 0;
  ASSERT_EQ(this->api().RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The handle stays open through the next loop, so its refusal there comes from not being a root
  // key and not from being closed.
  EXPECT_EQ(this->OpenHandles(), 1u);

  // Only the seven predefined root keys are roots, not even an open handle.
  for (const HKEY root : {HKEY{0}, HKEY{0x80000007}, HKEY{0x7FFFFFFF}, key}) {
    SCOPED_TRACE(root);
    HKEY out = 0;
    EXPECT_EQ(this->api().RegOpenKeyExA(root, "A", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(this->api().RegCreateKeyA(root, "A", &out), ERROR_INVALID_HANDLE);
  }
  ASSERT_EQ(this->api().RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(this->OpenHandles(), 0u);

  // A closed handle is as unknown as one never given.
  for (const HKEY gone : {key, HKEY{12345}}) {
    SCOPED_TRACE(gone);
    std::uint32_t size = 0;
    EXPECT_EQ(this->api().RegQueryValueExA(gone, "v", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    // The name "v" exists in the key this handle once stood for. The last check of the test shows
    // that its data was not emptied by this call.
    EXPECT_EQ(this->api().RegSetValueExA(gone, "v", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(this->api().RegCloseKey(gone), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(QueryValue(this->api(), HKEY_CURRENT_USER, "A", "v").data, "x");
}

// Rights belong to the handle and not to the key: two handles to the same key are open at once,
// and each is refused what the other may do.
TYPED_TEST(RegistryContract, AHandleGrantsOnlyTheRightsItWasOpenedWith) {
  StoreValue(this->api(), HKEY_CURRENT_USER, "A", "v", REG_SZ, "old");
  HKEY reader = 0;
  HKEY writer = 0;
  ASSERT_EQ(this->api().RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &reader), ERROR_SUCCESS);
  ASSERT_EQ(this->api().RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_WRITE, &writer),
            ERROR_SUCCESS);
  const std::string data = "new";
  EXPECT_EQ(this->api().RegSetValueExA(reader, "v", 0, REG_SZ, BytePointerOf(data), 3),
            ERROR_ACCESS_DENIED);
  std::uint32_t size = 0;
  // Asking for the size alone is already a read, so a handle opened with KEY_WRITE is denied it.
  EXPECT_EQ(this->api().RegQueryValueExA(writer, "v", nullptr, nullptr, nullptr, &size),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(this->api().RegSetValueExA(writer, "v", 0, REG_SZ, BytePointerOf(data), 3),
            ERROR_SUCCESS);
  EXPECT_EQ(this->api().RegCloseKey(reader), ERROR_SUCCESS);
  EXPECT_EQ(this->api().RegCloseKey(writer), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(this->api(), HKEY_CURRENT_USER, "A", "v").data, "new");
}

TYPED_TEST(RegistryContract, NamesThatCannotBeStoredAreRefused) {
  std::string deepest;
  // Each turn adds one key and a backslash, and the last backslash is then removed. For a limit of
  // 3 the result would be "k\k\k", a path of exactly the allowed depth.
  for (std::size_t depth = 0; depth < kMaxKeyDepth; ++depth) deepest += "k\\";
  deepest.pop_back();
  // The first three have an empty part in the middle, at the start and at the end. Then come a
  // line feed, a zero byte, and a path one key too deep.
  const std::vector<std::string> badSubKeys = {
      "a\\\\b", "\\a", "a\\", "a\nb", std::string("a\0b", 3), deepest + "\\k",
  };
  for (const std::string& subKey : badSubKeys) {
    SCOPED_TRACE(subKey.size());
    HKEY key = 0;
    // The same bad path gets two answers: creating reports the path itself as bad, while opening
    // reports a key that is not there, since no such key can exist.
    EXPECT_EQ(this->api().RegCreateKeyA(HKEY_CURRENT_USER, subKey, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(this->api().RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
  }
  HKEY key = 0;
  EXPECT_EQ(this->api().RegCreateKeyA(HKEY_CURRENT_USER, "A", nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(this->api().RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(this->api().RegSetValueExA(HKEY_CURRENT_USER, "a\nb", 0, REG_SZ, nullptr, 0),
            ERROR_INVALID_PARAMETER);
  // A length of 1 without data is refused even though the value name is fine.
  EXPECT_EQ(this->api().RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, nullptr, 1),
            ERROR_INVALID_PARAMETER);

  const RegistryContent* tree = this->backend_.Content();
  ASSERT_NE(tree, nullptr);
  // Paths must be checked as a whole before the first key is made. Creating part by part would
  // leave "a" behind from "a\\b", or a full chain from the path that is too deep. This has to be
  // checked before the deepest allowed path is created below.
  EXPECT_TRUE(tree->Root(HKEY_CURRENT_USER)->SubKeys().empty());
  EXPECT_TRUE(tree->Root(HKEY_CURRENT_USER)->values().empty());

  // The deepest path allowed is fine.
  ASSERT_EQ(this->api().RegCreateKeyA(HKEY_CURRENT_USER, deepest, &key), ERROR_SUCCESS);
  EXPECT_EQ(this->api().RegCloseKey(key), ERROR_SUCCESS);
}

TYPED_TEST(RegistryContract, WithoutWriteAccessChangesAreRefusedAndReadsGoOn) {
  StoreValue(this->api(), HKEY_LOCAL_MACHINE, "Software\\Osmarin", "Kept", REG_SZ, "old");
  // The block runs in a child process, so the loss of write access ends with that process. Failed
  // EXPECT checks in a child would not reach the parent, so ChildChecks is used, and the exit code
  // carries the verdict. The block must end in checks.Exit(), because EXPECT_EXIT fails if its
  // statement simply returns.
  EXPECT_EXIT(
      {
        this->backend_.DenyWrites();
        RegistryApi& api = this->api();
        ChildChecks checks;
        HKEY key = 0;
        checks.Equal(api.RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\New", &key),
                     ERROR_ACCESS_DENIED, "create a new key");
        checks.Equal(api.RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Osmarin", &key),
                     ERROR_ACCESS_DENIED, "create an existing key");
        checks.Equal(api.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Osmarin", 0, KEY_WRITE, &key),
                     ERROR_ACCESS_DENIED, "open for writing");
        const std::string data = "new";
        checks.Equal(
            api.RegSetValueExA(HKEY_LOCAL_MACHINE, "Kept", 0, REG_SZ, BytePointerOf(data), 3),
            ERROR_ACCESS_DENIED, "set through a root key");
        checks.Equal(api.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Osmarin", 0, KEY_READ, &key),
                     ERROR_SUCCESS, "open for reading");
        checks.Equal(api.RegCloseKey(key), ERROR_SUCCESS, "close");

        checks.Equal(QueryValue(api, HKEY_LOCAL_MACHINE, "Software\\Osmarin", "Kept").data,
                     std::string("old"), "value kept");
        checks.Equal(QueryValue(api, HKEY_LOCAL_MACHINE, "Software\\New", "x").status,
                     ERROR_FILE_NOT_FOUND, "no key created");
        checks.Equal(QueryValue(api, HKEY_LOCAL_MACHINE, "", "Kept").status, ERROR_FILE_NOT_FOUND,
                     "no value at the root");
        checks.Exit();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quindle
