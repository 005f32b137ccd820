#pragma once

// What the tool takes from the system it runs on: its arguments, its standard streams, and the
// registry that the system keeps itself, where it has one. One source file per system.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/registry_api.h"
#include "settings/store/registry_content.h"

namespace quindle::cli {

// The program's arguments in UTF-8 (on Windows from the wide command line), having made the
// standard output and error pass bytes unchanged (on Windows they would turn "\n" into "\r\n").
std::vector<std::string> PrepareProgram(int argc, char** argv);

// The system's own registry, where the viewer keeps its settings on that system.
struct SystemRegistry {
  std::string name;  // as the output names it
  std::unique_ptr<RegistryApi> registry;
  // Reads the key at subKey of root and every key below it into content; the code of the call
  // that failed, or ERROR_SUCCESS.
  std::function<LONG(HKEY root, const std::string& subKey, RegistryContent& content)> read;
  // What a failed call's code means, in words a user understands.
  std::function<std::string(LONG code)> describe;
};

// The system's registry; nullopt where the system has none, and the store file is the default.
std::optional<SystemRegistry> OpenSystemRegistry();

}  // namespace quindle::cli
