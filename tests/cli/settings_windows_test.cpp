// "cutseq settings" on the Windows registry, which other programs (reg add) may give names that
// Windows-1252 lacks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/cutseq.h"
#include "cli/settings_command.h"
#include "cli/system.h"
#include "common/utf16_text.h"
#include "settings/registry_api.h"
#include "settings/windows_registry.h"
#include "tests/settings/windows_backend.h"

// Included last: its macros take names that registry_api.h uses.
#include <windows.h>

namespace {

// Outside namespace quindle, since the macro names the types HKEY and LONG.
const HKEY kPlatformCurrentUser = HKEY_CURRENT_USER;

}  // namespace

namespace quindle {
namespace {

// Makes the key at subKey below the stand-in of HKEY_LOCAL_MACHINE, with text values, as
// another program would with the platform's own calls.
void AddKey(const testing::StandInRoots& standIns, const std::wstring& subKey,
            const std::vector<std::pair<std::wstring, std::wstring>>& values = {}) {
  const std::wstring path = WideFromText(standIns.key()) + L"\\HKEY_LOCAL_MACHINE\\" + subKey;
  ::HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(kPlatformCurrentUser, path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, data] : values) {
    const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(::RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(data.c_str()), size),
              ERROR_SUCCESS);
  }
  ::RegCloseKey(key);
}

TEST(SettingsOnTheWindowsRegistry, NamesOutsideWindows1252AreListedApart) {
  const testing::StandInRoots standIns;
  // Two values and two keys that Windows-1252 would each give as one "??" or "?".
  AddKey(standIns, L"Software\\Osmarin", {{L"\u540D\u524D", L"a"}, {L"\u540D\u79F0", L"\u540D"}});
  AddKey(standIns, L"Software\\Osmarin\\\u4E2D");
  AddKey(standIns, L"Software\\Osmarin\\\u6587");
  const cli::SystemRegistry system =
      cli::SystemRegistryOf(std::make_unique<WindowsRegistry>(standIns.key()));
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(cli::ListSettings(system, out, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(),
            "Windows registry: HKEY_LOCAL_MACHINE\\Software\\Osmarin\n"
            "HKEY_LOCAL_MACHINE\\Software\\Osmarin\n"
            "    \"\\u540d\\u524d\"  REG_SZ  \"a\"       terminating zero\n"
            "    \"\\u540d\\u79f0\"  REG_SZ  \"\\u540d\"  terminating zero\n"
            "HKEY_LOCAL_MACHINE\\Software\\Osmarin\\\"\\u4e2d\"\n"
            "HKEY_LOCAL_MACHINE\\Software\\Osmarin\\\"\\u6587\"\n");
}

TEST(SettingsOnTheWindowsRegistry, TheHelpSaysHowSuchNamesShow) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(cli::RunCutseq({"cutseq", "settings", "--help"}, out, err), 0);
  EXPECT_THAT(out.str(), ::testing::HasSubstr("(\\u540d\nfor U+540D)"));
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quindle
