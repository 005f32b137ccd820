#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"

// The five registry operations that the settings rely on, behind one interface so that every
// registry can stand in for another: the store file (store/file_registry.h), the tests'
// in-memory registry (testsupport/memory_registry.h), and a native registry where the platform
// has one, which implements this interface directly. Register_Mod and Settings_Mod see only this.
namespace quindle {

using HKEY = std::uint32_t;  // a key handle, or one of the seven predefined root keys
using REGSAM = std::uint32_t;
using LONG = std::int32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006;

struct PredefinedRootKey {
  std::string_view name;
  HKEY key;
};

// The seven predefined root keys, in the order of their values.
inline constexpr std::array<PredefinedRootKey, 7> kPredefinedRootKeys{{
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
}};

// How the name of a root key is compared with those of kPredefinedRootKeys: exactly, as a
// registry path's is (RegisterMod::RootKeyFromName), or in any letter case, as Windows compares
// key names and the store file is read.
enum class RootNameCase { Exact, Any };

// The predefined root key of that name; nullopt for a name that is none of the seven.
inline std::optional<HKEY> RootKeyNamed(std::string_view name, RootNameCase letterCase) {
  const std::string compared =
      letterCase == RootNameCase::Any ? UpperCaseText(name) : std::string(name);
  for (const PredefinedRootKey& root : kPredefinedRootKeys) {
    if (root.name == compared) return root.key;
  }
  return std::nullopt;
}

// The place of a predefined root key in kPredefinedRootKeys.
inline constexpr std::size_t RootIndex(HKEY root) { return root - HKEY_CLASSES_ROOT; }

inline constexpr bool IsPredefinedRootKey(HKEY key) {
  return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA;
}

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// The rights of an open key that change the registry: a store that takes no writes refuses
// them.
inline constexpr REGSAM kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_BADDB = 1009;               // the store cannot be parsed
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // the store cannot be read or written
inline constexpr LONG ERROR_KEY_DELETED = 1018;         // the key of an open handle is gone

// Sub-keys, value names and data are single-byte texts; key and value names match regardless of
// letter case. The root of an open or create is one of the seven predefined root keys; an empty
// sub-key names that root key itself. Every handle that an open or create gives must be closed
// with RegCloseKey.
class RegistryApi {
 public:
  virtual ~RegistryApi() = default;

  virtual LONG RegOpenKeyExA(HKEY root, const std::string& subKey, std::uint32_t options,
                             REGSAM access, HKEY* key) = 0;
  // type may be null; data may be null to learn the size. A buffer too small gives
  // ERROR_MORE_DATA and the data's size, and leaves the buffer as it was.
  virtual LONG RegQueryValueExA(HKEY key, const std::string& valueName, std::uint32_t* reserved,
                                std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) = 0;
  virtual LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* key) = 0;
  virtual LONG RegSetValueExA(HKEY key, const std::string& valueName, std::uint32_t reserved,
                              std::uint32_t type, const std::uint8_t* data, std::uint32_t size) = 0;
  virtual LONG RegCloseKey(HKEY key) = 0;
};

}  // namespace quindle
