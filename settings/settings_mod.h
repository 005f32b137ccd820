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

}  // namespace quindle
