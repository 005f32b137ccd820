#pragma once

#include <string>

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

// Stores the object-ID file's path as "OrvaneObjIDFile", a text with its terminating zero, in
// "HKEY_LOCAL_MACHINE\Software\Osmarin", creating the key: what an installer does. The viewer
// itself never writes the value. Gives the code of the registry call that failed, or
// ERROR_SUCCESS.
LONG StoreObjectIdFilePath(RegistryApi& registry, const std::string& pathText);

}  // namespace quindle
