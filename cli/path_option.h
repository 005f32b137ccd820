#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace quindle::cli {

// Adds an option or argument that names a path. Arguments arrive in UTF-8 (on Windows the wide
// command line converted), and the path is built from that: a path made from a plain string
// would read it in the system's ANSI code page there.
CLI::Option* AddPathOption(CLI::App& command, const std::string& name, std::filesystem::path& path,
                           const std::string& description);

}  // namespace quindle::cli
