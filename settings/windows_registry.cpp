#include "settings/windows_registry.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "common/utf16_text.h"
#include "settings/registry_data.h"
#include "settings/store/registry_content.h"

// Included last: from here on ERROR_SUCCESS, KEY_READ, HKEY_CURRENT_USER and the like are the
// macros of <windows.h>. The error codes and access rights have the values of registry_api.h's
// constants of the same names. The platform's handle type is spelt ::HKEY.
#include <windows.h>

namespace {

// The platform's root key handles, in the order of kPredefinedRootKeys. Outside namespace
// quindle, since the macros that give them name the types HKEY and LONG.
const std::array<HKEY, quindle::kPredefinedRootKeys.size()> kPlatformRootKeys = {
    HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
    HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA,
};
const HKEY kPlatformCurrentUser = HKEY_CURRENT_USER;

}  // namespace

namespace quindle {
namespace {

std::u16string Units(const wchar_t* wide, DWORD length) {
  return std::u16string(wide, wide + length);
}

// Reads the values of an open platform key into key, then the keys below it after it, into keys.
LONG ReadKey(::HKEY platformKey, StoredRegistryKey key, std::vector<StoredRegistryKey>& keys) {
  DWORD subKeyCount = 0, longestSubKey = 0, valueCount = 0, longestValueName = 0, largestData = 0;
  if (const LONG status = ::RegQueryInfoKeyW(platformKey, nullptr, nullptr, nullptr, &subKeyCount,
                                             &longestSubKey, nullptr, &valueCount,
                                             &longestValueName, &largestData, nullptr, nullptr);
      status != ERROR_SUCCESS) {
    return status;
  }
  std::vector<wchar_t> name(std::max(longestSubKey, longestValueName) + 1);
  std::vector<std::uint8_t> data(largestData + 1);
  for (DWORD i = 0; i < valueCount; ++i) {
    auto nameLength = static_cast<DWORD>(name.size());
    auto dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (const LONG status = ::RegEnumValueW(platformKey, i, name.data(), &nameLength, nullptr,
                                            &type, data.data(), &dataSize);
        status != ERROR_SUCCESS) {
      return status;
    }
    key.values.push_back(
        {Units(name.data(), nameLength), type, Bytes(data.begin(), data.begin() + dataSize)});
  }
  const std::vector<std::u16string> path = key.path;
  keys.push_back(std::move(key));
  for (DWORD i = 0; i < subKeyCount; ++i) {
    auto nameLength = static_cast<DWORD>(name.size());
    if (const LONG status = ::RegEnumKeyExW(platformKey, i, name.data(), &nameLength, nullptr,
                                            nullptr, nullptr, nullptr);
        status != ERROR_SUCCESS) {
      return status;
    }
    ::HKEY platformSubKey = nullptr;
    if (const LONG status = ::RegOpenKeyExW(platformKey, name.data(), 0, KEY_READ | KEY_WOW64_64KEY,
                                            &platformSubKey);
        status != ERROR_SUCCESS) {
      return status;
    }
    StoredRegistryKey subKey{path, {}};
    subKey.path.push_back(Units(name.data(), nameLength));
    const LONG status = ReadKey(platformSubKey, std::move(subKey), keys);
    ::RegCloseKey(platformSubKey);
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// The platform key for a call: a root key, or a stand-in for one that is open for the call
// alone and closed with this object.
class WindowsRegistry::PlatformKey {
 public:
  PlatformKey(::HKEY key, bool owned) : key_(key), owned_(owned) {}
  PlatformKey(PlatformKey&& other) noexcept
      : key_(other.key_), owned_(std::exchange(other.owned_, false)) {}
  PlatformKey& operator=(PlatformKey&&) = delete;
  ~PlatformKey() {
    if (owned_) ::RegCloseKey(key_);
  }

  ::HKEY get() const { return key_; }

 private:
  ::HKEY key_;
  bool owned_;
};

WindowsRegistry::WindowsRegistry() : queryBuffer_(256) {}

WindowsRegistry::WindowsRegistry(std::string standInsKey)
    : standInsKey_(std::move(standInsKey)), queryBuffer_(256) {}

WindowsRegistry::~WindowsRegistry() {
  for (const auto& [handle, platformKey] : handles_) ::RegCloseKey(platformKey);
}

Result<WindowsRegistry::PlatformKey, LONG> WindowsRegistry::Resolve(HKEY key) const {
  if (IsPredefinedRootKey(key)) {
    if (!standInsKey_) return PlatformKey(kPlatformRootKeys[RootIndex(key)], false);
    const std::wstring standIn =
        WideFromText(*standInsKey_ + "\\" + std::string(kPredefinedRootKeys[RootIndex(key)].name));
    ::HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExW(kPlatformCurrentUser, standIn.c_str(), 0,
                                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, &opened);
    if (status != ERROR_SUCCESS) return status;
    return PlatformKey(opened, true);
  }
  const auto found = handles_.find(key);
  if (found == handles_.end()) return LONG{ERROR_INVALID_HANDLE};
  return PlatformKey(found->second, false);
}

HKEY WindowsRegistry::AddHandle(::HKEY platformKey) {
  const HKEY handle = nextHandle_++;
  handles_.emplace(handle, platformKey);
  return handle;
}

LONG WindowsRegistry::RegOpenKeyExA(HKEY root, const std::string& subKey, std::uint32_t options,
                                    REGSAM access, HKEY* key) {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsPredefinedRootKey(root)) return ERROR_INVALID_HANDLE;
  const auto path = SplitKeyPath(subKey);
  if (!path) return ERROR_FILE_NOT_FOUND;  // no key can have that name
  const auto parent = Resolve(root);
  if (!parent) return parent.error();
  const bool refused = writesDenied_ && (access & kChangeRights) != 0;
  // As on the platform, opening a root key itself gives the root key's own handle.
  if (path->empty()) {
    if (refused) return ERROR_ACCESS_DENIED;
    *key = root;
    return ERROR_SUCCESS;
  }
  ::HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyExW(parent->get(), WideFromText(subKey).c_str(), options,
                                      access | KEY_WOW64_64KEY, &opened);
  if (status != ERROR_SUCCESS) return status;
  if (refused) {
    ::RegCloseKey(opened);
    return ERROR_ACCESS_DENIED;
  }
  *key = AddHandle(opened);
  return ERROR_SUCCESS;
}

LONG WindowsRegistry::RegQueryValueExA(HKEY key, const std::string& valueName,
                                       std::uint32_t* /*reserved*/, std::uint32_t* type,
                                       std::uint8_t* data, std::uint32_t* size) {
  const auto platformKey = Resolve(key);
  if (!platformKey) return platformKey.error();
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsStorableName(valueName)) return ERROR_FILE_NOT_FOUND;  // no value can have that name

  // Into a buffer of this object's own, since the platform writes a zero after text data
  // where there is room for one; grown until the value fits.
  const std::wstring name = WideFromText(valueName);
  DWORD storedType = 0;
  DWORD storedSize = 0;
  LONG status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    storedSize = static_cast<DWORD>(queryBuffer_.size());
    status = ::RegQueryValueExW(platformKey->get(), name.c_str(), nullptr, &storedType,
                                queryBuffer_.data(), &storedSize);
    if (status == ERROR_MORE_DATA) {
      // Doubling too, for a value that grows between two queries.
      queryBuffer_.resize(std::max<std::size_t>(storedSize, queryBuffer_.size() * 2));
    }
  }
  if (status != ERROR_SUCCESS) return status;

  if (type != nullptr) *type = storedType;
  // Stored data is at most what a 32-bit size can give, and converting it only shrinks it.
  return GiveValueData(
      DataFromStored(storedType, std::span<const std::uint8_t>(queryBuffer_.data(), storedSize)),
      data, size);
}

LONG WindowsRegistry::RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsPredefinedRootKey(root)) return ERROR_INVALID_HANDLE;
  const auto path = SplitKeyPath(subKey);
  if (!path) return ERROR_BAD_PATHNAME;
  if (writesDenied_) return ERROR_ACCESS_DENIED;
  const auto parent = Resolve(root);
  if (!parent) return parent.error();
  if (path->empty()) {
    *key = root;
    return ERROR_SUCCESS;
  }
  // The rights that the platform's RegCreateKeyA asks for: all that the user has on the key.
  ::HKEY created = nullptr;
  const LONG status = ::RegCreateKeyExW(parent->get(), WideFromText(subKey).c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED | KEY_WOW64_64KEY,
                                        nullptr, &created, nullptr);
  if (status != ERROR_SUCCESS) return status;
  *key = AddHandle(created);
  return ERROR_SUCCESS;
}

LONG WindowsRegistry::RegSetValueExA(HKEY key, const std::string& valueName,
                                     std::uint32_t /*reserved*/, std::uint32_t type,
                                     const std::uint8_t* data, std::uint32_t size) {
  const auto platformKey = Resolve(key);
  if (!platformKey) return platformKey.error();
  if ((data == nullptr && size > 0) || !IsStorableName(valueName)) return ERROR_INVALID_PARAMETER;
  if (writesDenied_) return ERROR_ACCESS_DENIED;

  Bytes stored = StoredFromData(type, std::span<const std::uint8_t>(data, size));
  if (stored.size() > std::numeric_limits<DWORD>::max()) return ERROR_INVALID_PARAMETER;
  const auto storedSize = static_cast<DWORD>(stored.size());
  // The platform counts a zero that follows text data into the value, as a terminating zero
  // that its caller forgot; a non-zero character after the data keeps the count as given.
  if (IsTextType(type)) stored.insert(stored.end(), {'?', 0});
  return ::RegSetValueExW(platformKey->get(), WideFromText(valueName).c_str(), 0, type,
                          stored.data(), storedSize);
}

LONG WindowsRegistry::ReadStored(HKEY root, const std::string& subKey,
                                 std::vector<StoredRegistryKey>& keys) const {
  const auto path = SplitKeyPath(subKey);
  if (!path || !IsPredefinedRootKey(root)) return ERROR_FILE_NOT_FOUND;
  const auto parent = Resolve(root);
  if (!parent) return parent.error();
  ::HKEY opened = nullptr;
  if (const LONG status = ::RegOpenKeyExW(parent->get(), WideFromText(subKey).c_str(), 0,
                                          KEY_READ | KEY_WOW64_64KEY, &opened);
      status != ERROR_SUCCESS) {
    return status;
  }
  StoredRegistryKey key;
  for (const std::string& name : *path) key.path.push_back(Utf16FromText(name));
  const LONG status = ReadKey(opened, std::move(key), keys);
  ::RegCloseKey(opened);
  return status;
}

LONG WindowsRegistry::ReadInto(HKEY root, const std::string& subKey,
                               RegistryContent& content) const {
  std::vector<StoredRegistryKey> keys;
  if (const LONG status = ReadStored(root, subKey, keys); status != ERROR_SUCCESS) return status;
  for (const StoredRegistryKey& stored : keys) {
    KeyPath path;
    for (const std::u16string& name : stored.path) path.push_back(TextFromUtf16(name));
    bool created = false;
    RegistryKey* key = content.Create(root, path, created);
    for (const StoredRegistryValue& value : stored.values) {
      key->SetValue(TextFromUtf16(value.name), value.type, DataFromStored(value.type, value.data));
    }
  }
  return ERROR_SUCCESS;
}

LONG WindowsRegistry::RegCloseKey(HKEY key) {
  if (IsPredefinedRootKey(key)) return ERROR_SUCCESS;
  const auto found = handles_.find(key);
  if (found == handles_.end()) return ERROR_INVALID_HANDLE;
  const LONG status = ::RegCloseKey(found->second);
  handles_.erase(found);
  return status;
}

}  // namespace quindle
