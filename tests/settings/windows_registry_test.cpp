// The Windows registry backend as the platform sees it: what it stores, how it reads what other
// programs stored, and the platform's own root keys.

#include "settings/windows_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/utf16_text.h"
#include "settings/register_mod.h"
#include "settings/registry_api.h"
#include "tests/settings/backends.h"

// Included last: its macros take names that registry_api.h uses (see windows_registry.cpp).
#include <windows.h>

namespace {

// Outside namespace quindle, since the macro names the types HKEY and LONG.
const ::HKEY kPlatformCurrentUser = HKEY_CURRENT_USER;

}  // namespace

namespace quindle {
namespace {

using testing::QueryValue;
using testing::StandInRoots;
using testing::StoreValue;

std::vector<std::uint8_t> Utf16Bytes(const std::u16string& units) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// A value below HKEY_CURRENT_USER as the platform itself gives it.
struct PlatformValue {
  LONG status = 0;
  DWORD type = 0;
  std::vector<std::uint8_t> bytes;
};

PlatformValue ReadPlatformValue(const std::string& key, const std::string& name) {
  PlatformValue value;
  DWORD size = 0;
  value.status =
      ::RegGetValueW(kPlatformCurrentUser, WideFromText(key).c_str(), WideFromText(name).c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size);
  if (value.status != ERROR_SUCCESS) return value;
  value.bytes.resize(size);
  value.status =
      ::RegGetValueW(kPlatformCurrentUser, WideFromText(key).c_str(), WideFromText(name).c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.bytes.data(), &size);
  value.bytes.resize(size);
  return value;
}

// Stores a value below HKEY_CURRENT_USER as another program would, through the UTF-16 calls,
// with exactly the bytes given: a non-zero character after them keeps the platform from
// counting a zero that follows into the value.
void WritePlatformValue(const std::string& key, const std::string& name, DWORD type,
                        std::vector<std::uint8_t> bytes) {
  const auto size = static_cast<DWORD>(bytes.size());
  bytes.insert(bytes.end(), {'?', 0});
  ::HKEY platformKey = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(kPlatformCurrentUser, WideFromText(key).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &platformKey, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(::RegSetValueExW(platformKey, WideFromText(name).c_str(), 0, type, bytes.data(), size),
            ERROR_SUCCESS);
  ::RegCloseKey(platformKey);
}

class WindowsRegistryTest : public ::testing::Test {
 protected:
  // Where the stand-in for HKEY_LOCAL_MACHINE\Software\Osmarin is, below HKEY_CURRENT_USER.
  std::string OsmarinKey() const {
    return standIns_.key() + "\\HKEY_LOCAL_MACHINE\\Software\\Osmarin";
  }

  StandInRoots standIns_;
  WindowsRegistry registry_{standIns_.key()};
  RegisterMod mod_{registry_, nullptr};
};

TEST_F(WindowsRegistryTest, StoresExactlyTheCharactersGivenAsUtf16) {
  struct Case {
    std::string data;
    std::u16string stored;
  };
  const std::vector<Case> cases = {
      {"C:\\", u"C:\\"},                                         // no terminating zero added
      {std::string("D:\\\0", 4), std::u16string(u"D:\\\0", 4)},  // one kept
      {"", u""},
      {"\x80\xE4\x81", u"\u20AC\u00E4\u0081"},  // the program's own code page table
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "v" + std::to_string(i);
    StoreValue(registry_, HKEY_LOCAL_MACHINE, "Software\\Osmarin", name, REG_SZ, cases[i].data);
    const PlatformValue stored = ReadPlatformValue(OsmarinKey(), name);
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, DWORD{REG_SZ});
    EXPECT_EQ(stored.bytes, Utf16Bytes(cases[i].stored));
  }
}

TEST_F(WindowsRegistryTest, ReadsTextsThatAnotherProgramStored) {
  struct Case {
    std::u16string stored;
    std::string readRegValue;
    std::string readRegString;
  };
  const std::vector<Case> cases = {
      {std::u16string(u"D:\\\0", 4), std::string("D:\\\0", 4), "D:\\"},  // with its zero
      {u"D:\\", "D:\\", "D:"},  // without: its own last character goes
      {std::u16string(u"  D:\\  \0", 8), std::string("  D:\\  \0", 8), "D:\\  "},
      {std::u16string(u"\u03A9\u20AC\0", 3), std::string("?\x80\0", 3), "?\x80"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "v" + std::to_string(i);
    WritePlatformValue(OsmarinKey(), name, REG_SZ, Utf16Bytes(cases[i].stored));
    EXPECT_EQ(mod_.ReadRegValue("HKEY_LOCAL_MACHINE\\Software\\Osmarin", name),
              cases[i].readRegValue);
    EXPECT_EQ(mod_.ReadRegString("HKEY_LOCAL_MACHINE\\Software\\Osmarin", name),
              cases[i].readRegString);
  }
  EXPECT_EQ(registry_.OpenHandleCount(), 0u);
}

TEST_F(WindowsRegistryTest, ValuesLargerThanTheQueryBufferReadWhole) {
  std::string text(70000, 'x');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = '\xE9';
  std::string bytes(100001, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  StoreValue(registry_, HKEY_CURRENT_USER, "Large", "text", REG_SZ, text);
  StoreValue(registry_, HKEY_CURRENT_USER, "Large", "bytes", REG_BINARY, bytes);
  EXPECT_EQ(QueryValue(registry_, HKEY_CURRENT_USER, "Large", "text").data, text);
  EXPECT_EQ(QueryValue(registry_, HKEY_CURRENT_USER, "Large", "bytes").data, bytes);
  EXPECT_EQ(QueryValue(registry_, HKEY_CURRENT_USER, "Large", "short").status,
            ERROR_FILE_NOT_FOUND);
}

TEST(WindowsRegistryOnThePlatformsRoots, WorksOnTheRealRootKeys) {
  // A key of this test's own below the real HKEY_CURRENT_USER, removed with standIns.
  const StandInRoots standIns;
  WindowsRegistry registry;
  RegisterMod mod(registry, nullptr);
  const std::string path = "HKEY_CURRENT_USER\\" + standIns.key() + "\\Settings";
  mod.CreateRegKey(path);
  EXPECT_EQ(mod.LastRegStatus(), 0);
  mod.WriteRegString(path, "OrvaneObjIDFile", "C:\\games\\Orvane4Objects.dat");
  EXPECT_EQ(mod.LastRegStatus(), 0);

  const PlatformValue stored = ReadPlatformValue(standIns.key() + "\\Settings", "OrvaneObjIDFile");
  ASSERT_EQ(stored.status, ERROR_SUCCESS);
  EXPECT_EQ(stored.bytes, Utf16Bytes(u"C:\\games\\Orvane4Objects.dat"));
  EXPECT_EQ(mod.ReadRegValue(path, "OrvaneObjIDFile"), "C:\\games\\Orvane4Objects.dat");
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace quindle
