#include "tests/settings/windows_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "common/utf16_text.h"

// Included last: its macros take names that registry_api.h uses (see windows_registry.cpp).
#include <windows.h>

namespace {

// Outside namespace quindle, since the macro names the types HKEY and LONG.
const HKEY kPlatformCurrentUser = HKEY_CURRENT_USER;

}  // namespace

namespace quindle::testing {
namespace {

// No key is shared by the tests: one that removed a shared key as it became empty could remove
// it while another, in a process of its own, is making its keys below it.
constexpr const char* kTestKeyPrefix = "Software\\Quindle test ";

// The key of the running test's next backend: a test can have several at once.
std::string NextStandInsKey() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string testName =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no test";
  static std::string lastTestName;
  static int backendsOfTest = 0;
  if (testName != lastTestName) {
    lastTestName = testName;
    backendsOfTest = 0;
  }
  return kTestKeyPrefix + testName + " #" + std::to_string(++backendsOfTest);
}

void SetValuesInNameOrder(std::vector<RegistryValue> values, RegistryKey& key) {
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
    return LowerCaseText(a.name) < LowerCaseText(b.name);
  });
  for (RegistryValue& value : values) key.SetValue(value.name, value.type, std::move(value.data));
}

void CopyInNameOrder(const RegistryKey& from, RegistryKey& to) {
  SetValuesInNameOrder(from.values(), to);
  for (const RegistryKey* subKey : from.SubKeys()) {
    bool created = false;
    CopyInNameOrder(*subKey, to.SubKey(subKey->name(), created));
  }
}

void RemoveKey(const std::string& key) {
  const LONG status = ::RegDeleteTreeW(kPlatformCurrentUser, WideFromText(key).c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    ADD_FAILURE() << "cannot remove HKEY_CURRENT_USER\\" << key << ": error " << status;
  }
}

}  // namespace

StandInRoots::StandInRoots() : key_(NextStandInsKey()) {
  RemoveKey(key_);  // left by an earlier run, or made by the test before it ran a child
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    const std::string standIn = key_ + "\\" + std::string(root.name);
    ::HKEY created = nullptr;
    const LONG status = ::RegCreateKeyExW(
        kPlatformCurrentUser, WideFromText(standIn).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot create HKEY_CURRENT_USER\\" << standIn << ": error " << status;
      continue;
    }
    ::RegCloseKey(created);
  }
}

StandInRoots::~StandInRoots() { RemoveKey(key_); }

std::optional<RegistryContent> StandInRoots::Read() const {
  // Through a registry of its own on the same stand-ins, which holds no handle of the test's.
  WindowsRegistry registry(key_);
  RegistryContent read;
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    if (const LONG status = registry.ReadInto(root.key, "", read); status != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot read below HKEY_CURRENT_USER\\" << key_ << "\\" << root.name
                    << ": error " << status;
      return std::nullopt;
    }
  }
  RegistryContent sorted;
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    CopyInNameOrder(*read.Root(root.key), *sorted.Root(root.key));
  }
  return sorted;
}

std::string WithValuesInNameOrder(const std::string& storeText) {
  const auto parsed = ParseExportText(storeText);
  if (!parsed) return "<unparsable: " + DescribeExportTextFailure(parsed.error()) + ">";
  RegistryContent sorted;
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    CopyInNameOrder(*parsed->Root(root.key), *sorted.Root(root.key));
  }
  return WriteExportText(sorted);
}

}  // namespace quindle::testing
