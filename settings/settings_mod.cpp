#include "settings/settings_mod.h"

#include <array>
#include <string_view>

#include "common/text.h"

namespace quindle {
namespace {

// Paths exactly as the loader passes them: the first run creates the keys with "software" in
// lower case, which names the same keys as "Software".
constexpr std::string_view kFolderKey = "HKEY_LOCAL_MACHINE\\Software\\Osmarin\\Kestrova";
constexpr std::string_view kParentKeyToCreate = "HKEY_LOCAL_MACHINE\\software\\Osmarin";
constexpr std::string_view kFolderKeyToCreate = "HKEY_LOCAL_MACHINE\\software\\Osmarin\\Kestrova";
constexpr std::string_view kFirstRunMark = "err";

struct FolderSetting {
  std::string_view valueName;
  std::string_view firstRunDefault;
  std::string Settings::*field;
};

// In the order the loader writes and reads them.
constexpr std::array<FolderSetting, 6> kFolderSettings{{
    {"DestWADFolder", "C:\\", &Settings::DestWADFolder},
    {"SourceWADFolder", "C:\\", &Settings::SourceWADFolder},
    {"ObjectsFolder", "C:\\", &Settings::ObjectsFolder},
    {"TextureFolder", "C:\\", &Settings::TextureFolder},
    {"LevelFolder", "C:\\", &Settings::LevelFolder},
    {"Orvane5Folder", "D:\\", &Settings::Orvane5Folder},
}};

}  // namespace

Settings LoadSettings(RegisterMod& registry) {
  Settings settings;
  const std::string folderKey(kFolderKey);

  // A first run shows as a failed read of the first folder value, or one that reads as "err"
  // in any letter case.
  settings.DestWADFolder =
      registry.ReadRegValue(folderKey, std::string(kFolderSettings[0].valueName));
  if (LowerCaseText(settings.DestWADFolder) == kFirstRunMark) {
    registry.CreateRegKey(std::string(kParentKeyToCreate));
    registry.CreateRegKey(std::string(kFolderKeyToCreate));
    for (const FolderSetting& folder : kFolderSettings) {
      registry.WriteRegString(std::string(kFolderKeyToCreate), std::string(folder.valueName),
                              std::string(folder.firstRunDefault));
    }
  }

  for (const FolderSetting& folder : kFolderSettings) {
    settings.*folder.field = registry.ReadRegValue(folderKey, std::string(folder.valueName));
  }
  settings.OrvaneObjIDFile =
      registry.ReadRegString(std::string(kObjectIdFileKey), std::string(kObjectIdFileValue));
  return settings;
}

std::optional<ObjectIdFilePathFault> FindObjectIdFilePathFault(std::string_view pathText) {
  if (pathText.size() > kMaxObjectIdFilePath) return ObjectIdFilePathFault::TooLong;
  if (pathText.starts_with(' ')) return ObjectIdFilePathFault::LeadingBlank;
  return std::nullopt;
}

LONG StoreObjectIdFilePath(RegistryApi& registry, const std::string& pathText) {
  if (FindObjectIdFilePathFault(pathText)) return ERROR_INVALID_PARAMETER;
  std::string data = pathText;
  data.push_back('\0');
  HKEY key = 0;
  LONG status = registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, std::string(kObjectIdFileSubKey), &key);
  if (status != ERROR_SUCCESS) return status;
  status = registry.RegSetValueExA(key, std::string(kObjectIdFileValue), 0, REG_SZ,
                                   reinterpret_cast<const std::uint8_t*>(data.data()),
                                   static_cast<std::uint32_t>(data.size()));
  registry.RegCloseKey(key);
  return status;
}

}  // namespace quindle
