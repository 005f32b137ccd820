// The tool on POSIX systems: arguments and streams are bytes already, and the settings live in
// the store file.

#include "cli/system.h"

namespace quindle::cli {

std::vector<std::string> PrepareProgram(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<SystemRegistry> OpenSystemRegistry() { return std::nullopt; }

}  // namespace quindle::cli
