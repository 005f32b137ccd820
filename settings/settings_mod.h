#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/register_mod.h"

namespace quindle {

// The settings, each field named after the registry value that it holds.
struct Settings {
  std::string DestWADFolder;
  std::string SourceWADFolder;
  std::string ObjectsFolder;
  std::string TextureFolder;
  std::string LevelFolder;
  std::string Orvane5Folder;
  std::string OrvaneObjIDFile;  // path of the object-ID file
};

// Reads the settings, writing the six folder defaults on a first run.
Settings LoadSettings(RegisterMod& registry);

// Where the object-ID file's path is kept: the value "OrvaneObjIDFile" of this key.
inline constexpr std::string_view kObjectIdFileKey = "HKEY_LOCAL_MACHINE\\Software\\Osmarin";
// The same key as its sub-key below its root key, HKEY_LOCAL_MACHINE, for calls that take the
// two apart.
inline constexpr std::string_view kObjectIdFileSubKey =
    kObjectIdFileKey.substr(kObjectIdFileKey.find('\\') + 1);
inline constexpr std::string_view kObjectIdFileValue = "OrvaneObjIDFile";
// The longest path that the loader reads back: ReadRegString's buffer holds it with its
// terminating zero.
inline constexpr std::size_t kMaxObjectIdFilePath = RegisterMod::kReadRegStringSize - 1;

// Why a path, once stored by StoreObjectIdFilePath, would not be what the loader reads back.
enum class ObjectIdFilePathFault {
  TooLong,       // more than kMaxObjectIdFilePath characters: the read gives "Err"
  LeadingBlank,  // the read drops the blanks at the start (a path of blanks reads as empty)
};
std::optional<ObjectIdFilePathFault> FindObjectIdFilePathFault(std::string_view pathText);

// Stores the object-ID file's path as "OrvaneObjIDFile", a text with its terminating zero, in
// kObjectIdFileKey, creating the key: what an installer does. The viewer itself never writes
// the value. A path with a fault is not stored (ERROR_INVALID_PARAMETER). Gives the code of the
// registry call that failed, or ERROR_SUCCESS.
LONG StoreObjectIdFilePath(RegistryApi& registry, const std::string& pathText);

}  // namespace quindle
