#pragma once

#include <CLI/CLI.hpp>

// The tool's subcommands. Each adds itself to app; when it runs, it stores the tool's exit code
// in exitCode.
namespace quindle::cli {

void AddListCommand(CLI::App& app, int& exitCode);
void AddUnpackCommand(CLI::App& app, int& exitCode);
void AddPackCommand(CLI::App& app, int& exitCode);
void AddObjectsCommand(CLI::App& app, int& exitCode);
void AddCheckCommand(CLI::App& app, int& exitCode);

}  // namespace quindle::cli
