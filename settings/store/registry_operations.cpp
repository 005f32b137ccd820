/*
 * Carries out the registry calls on top of three backend hooks: CurrentContent for reading,
 * CheckWritable for opening with change rights, and ApplyChange for creating and setting. Opening
 * or creating a key below a root stores its root, path and rights under a new number in handles_;
 * querying and setting turn that number back into a path through Resolve and look the key up
 * afresh. Arguments and rights are checked before the backend is asked, so a bad call costs no
 * file access.
 */
#include "settings/store/registry_operations.h"

#include <algorithm>

namespace quindle {

// Gives a copy of the entry, or nullopt for a number never given out or already closed.
std::optional<RegistryOperations::OpenKey> RegistryOperations::Resolve(HKEY key) const {
  if (IsPredefinedRootKey(key)) return OpenKey{key, {}, KEY_ALL_ACCESS};
  const auto found = handles_.find(key);
  if (found == handles_.end()) return std::nullopt;
  return found->second;
}

HKEY RegistryOperations::AddHandle(OpenKey key) {
  // Numbers count upwards and closing does not give one back, so a stale handle does not come to
  // name the next key opened.
  const HKEY handle = nextHandle_++;
  handles_.emplace(handle, std::move(key));
  return handle;
}

LONG RegistryOperations::RegOpenKeyExA(HKEY root, const std::string& subKey,
                                       std::uint32_t /*options*/, REGSAM access, HKEY* key) {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  // Only a predefined root is accepted, so a sub-key cannot be opened relative to a handle from an
  // earlier call.
  if (!IsPredefinedRootKey(root)) return ERROR_INVALID_HANDLE;
  const auto path = SplitKeyPath(subKey);
  if (!path) return ERROR_FILE_NOT_FOUND;  // no key can have that name
  const auto content = CurrentContent();
  if (!content) return content.error();
  if (content.value()->Find(root, *path) == nullptr) return ERROR_FILE_NOT_FOUND;
  // Asking now lets a caller who wants to write learn of a refusal at opening. It comes after the
  // lookup, so a missing key gives ERROR_FILE_NOT_FOUND even where the store is read-only.
  if ((access & kChangeRights) != 0) {
    if (const LONG writable = CheckWritable(); writable != ERROR_SUCCESS) return writable;
  }
  // As on the platform, opening a root key itself gives the root key's own handle.
  *key = path->empty() ? root : AddHandle(OpenKey{root, *path, access});
  return ERROR_SUCCESS;
}

LONG RegistryOperations::RegQueryValueExA(HKEY key, const std::string& valueName,
                                          std::uint32_t* /*reserved*/, std::uint32_t* type,
                                          std::uint8_t* data, std::uint32_t* size) {
  const auto open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  // GiveValueData reads *size whenever data is given, so this pair must be stopped here.
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  const auto content = CurrentContent();
  if (!content) return content.error();
  const RegistryKey* found = content.value()->Find(open->root, open->path);
  // The handle outlives its key if the key vanishes from the content, for example through a hand
  // edit of the store.
  if (found == nullptr) return ERROR_KEY_DELETED;
  const RegistryValue* value = found->FindValue(valueName);
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;

  // Set before the copy, so the caller learns the type even when the call ends in ERROR_MORE_DATA.
  if (type != nullptr) *type = value->type;
  return GiveValueData(value->data, data, size);
}

LONG RegistryOperations::RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) {
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsPredefinedRootKey(root)) return ERROR_INVALID_HANDLE;
  const auto path = SplitKeyPath(subKey);
  // The same malformed path gives ERROR_FILE_NOT_FOUND in RegOpenKeyExA.
  if (!path) return ERROR_BAD_PATHNAME;
  const LONG status = ApplyChange([&](RegistryContent& content, bool& changed) {
    // changed stays false when the whole path exists, which tells the backend that there is
    // nothing to write.
    content.Create(root, *path, changed);
    return ERROR_SUCCESS;
  });
  // A handle is given out only once the change has been kept; on failure *key is left alone.
  if (status != ERROR_SUCCESS) return status;
  *key = path->empty() ? root : AddHandle(OpenKey{root, *path, KEY_ALL_ACCESS});
  return ERROR_SUCCESS;
}

LONG RegistryOperations::RegSetValueExA(HKEY key, const std::string& valueName,
                                        std::uint32_t /*reserved*/, std::uint32_t type,
                                        const std::uint8_t* data, std::uint32_t size) {
  const auto open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  // Null data with size 0 is accepted and stores an empty value.
  if ((data == nullptr && size > 0) || !IsStorableName(valueName)) return ERROR_INVALID_PARAMETER;
  Bytes bytes(data, data + size);
  return ApplyChange([&](RegistryContent& content, bool& changed) {
    RegistryKey* found = content.Find(open->root, open->path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    // Moving bytes out means that the backend may run this change only once.
    found->SetValue(valueName, type, std::move(bytes));
    // Set even when the new data equals the old, so such a call still writes the store.
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegistryOperations::RegCloseKey(HKEY key) {
  // Root handles are not in handles_, so closing one does nothing and it stays usable. Closing
  // another handle twice gives ERROR_INVALID_HANDLE the second time.
  if (IsPredefinedRootKey(key)) return ERROR_SUCCESS;
  return handles_.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace quindle
