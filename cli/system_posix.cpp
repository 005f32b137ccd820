// The tool on POSIX systems: arguments and streams are bytes already, and the settings live in
// the store file.

#include "cli/system.h"

namespace quindle::cli {

Result<std::vector<std::string>, std::string> ProgramArguments(int argc, ArgumentCharacter** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The streams are bytes already, written as they come.
struct StandardStreams::Buffers {};
StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() = default;

std::optional<SystemRegistry> OpenSystemRegistry() { return std::nullopt; }

}  // namespace quindle::cli
