#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/io.h"
#include "common/result.h"
#include "settings/registry_api.h"
#include "settings/store/registry_content.h"

namespace quindle {

// A key of the Windows registry as it is there: names in the registry's own UTF-16, so that
// names outside Windows-1252 stay apart, and data as stored.
struct StoredRegistryValue {
  std::u16string name;  // empty for the key's default value
  std::uint32_t type = 0;
  Bytes data;  // text types as UTF-16 units, little-endian
};

struct StoredRegistryKey {
  std::vector<std::u16string> path;  // the names below the root key
  std::vector<StoredRegistryValue> values;
};

}  // namespace quindle

// The platform's key handle type, declared as <windows.h> declares it; that header itself stays
// out of here, since its macros take the names that registry_api.h uses.
struct HKEY__;

namespace quindle {

// The five registry operations on the Windows registry (advapi32), with the results that the
// other backends give.
//
// Texts are converted between Windows-1252 and the registry's UTF-16 with the program's own
// tables, so that what is stored is the same whatever the machine's ANSI code page. Data is
// stored with exactly the byte count given ("C:\" with a count of 3 stays 3 characters) and read
// back exactly as stored, which the platform's single-byte calls do not do: they count a zero
// that follows the data into the value, and write a zero after the data into the reader's
// buffer. Key and value names are refused where the other stores refuse them, so that all
// backends accept the same names.
//
// The handles it gives are its own values over the platform's handles, which it closes on every
// path; the seven predefined root keys are their own handles. Every key is opened in the
// registry's 64-bit view, so that no key is redirected.
class WindowsRegistry final : public RegistryApi {
 public:
  // On the platform's own seven root keys.
  WindowsRegistry();
  // On stand-ins for the root keys, for tests: each root key is the key of its name below
  // HKEY_CURRENT_USER\standInsKey (HKEY_LOCAL_MACHINE is
  // HKEY_CURRENT_USER\<standInsKey>\HKEY_LOCAL_MACHINE), which must exist.
  explicit WindowsRegistry(std::string standInsKey);
  ~WindowsRegistry() override;
  WindowsRegistry(const WindowsRegistry&) = delete;
  WindowsRegistry& operator=(const WindowsRegistry&) = delete;

  LONG RegOpenKeyExA(HKEY root, const std::string& subKey, std::uint32_t options, REGSAM access,
                     HKEY* key) override;
  LONG RegQueryValueExA(HKEY key, const std::string& valueName, std::uint32_t* reserved,
                        std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) override;
  LONG RegSetValueExA(HKEY key, const std::string& valueName, std::uint32_t reserved,
                      std::uint32_t type, const std::uint8_t* data, std::uint32_t size) override;
  LONG RegCloseKey(HKEY key) override;

  // Reads the key at subKey of root and every key below it as they are there: the key first,
  // each key before the keys below it, values and sub-keys in the order that the registry lists
  // them. The code of the call that failed, or ERROR_SUCCESS.
  LONG ReadStored(HKEY root, const std::string& subKey, std::vector<StoredRegistryKey>& keys) const;

  // The same keys in content, with their names and texts in Windows-1252 as the five
  // operations give them ('?' for a character outside it).
  LONG ReadInto(HKEY root, const std::string& subKey, RegistryContent& content) const;

  // Handles given out and not yet closed.
  std::size_t OpenHandleCount() const { return handles_.size(); }

  // From now on every change is refused with ERROR_ACCESS_DENIED, as for a user who may not
  // write the keys; reads go on. Lets tests show the refusals that a standard user meets under
  // HKEY_LOCAL_MACHINE where every program runs as an administrator.
  void DenyWrites() { writesDenied_ = true; }

 private:
  class PlatformKey;

  // The platform key that one of this object's handles or a root key stands for.
  Result<PlatformKey, LONG> Resolve(HKEY key) const;
  HKEY AddHandle(::HKEY__* platformKey);

  // Empty for the platform's own root keys.
  std::optional<std::string> standInsKey_;
  std::unordered_map<HKEY, ::HKEY__*> handles_;
  HKEY nextHandle_ = 1;
  bool writesDenied_ = false;
  // The buffer that every query reads into, grown to the largest value read so far.
  std::vector<std::uint8_t> queryBuffer_;
};

}  // namespace quindle
