// cutseq: the cut-scene tables and object-ID files that the viewer opens, for scripts and batch
// work: lists, checks, unpacking and packing.

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/settings_command.h"

int main(int argc, char** argv) {
  using namespace quindle::cli;
  CLI::App app(
      "Shows cut-scene tables and packages as the Quindle viewer does, checks them, "
      "and converts between packages and plain tables.",
      "cutseq");
  app.set_version_flag("--version", std::string("cutseq ") + QUINDLE_VERSION);
  app.require_subcommand(1);

  int exitCode = kExitSuccess;
  AddListCommand(app, exitCode);
  AddUnpackCommand(app, exitCode);
  AddPackCommand(app, exitCode);
  AddObjectsCommand(app, exitCode);
  AddCheckCommand(app, exitCode);
  AddSettingsCommand(app, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& request) {
    return app.exit(request);  // --help and --version
  } catch (const CLI::ParseError& error) {
    ReportUsageError(error.what());
    return kExitUsage;
  }
  return exitCode;
}
