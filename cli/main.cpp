// cutseq: the cut-scene tables and object-ID files that the viewer opens, for scripts and batch
// work: lists, checks, unpacking, packing and building.

#include <CLI/CLI.hpp>
#include <new>

#include "cli/build_command.h"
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
  AddBuildCommand(app, exitCode);
  AddSettingsCommand(app, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& request) {
    return app.exit(request);  // --help and --version
  } catch (const CLI::ParseError& error) {
    ReportUsageError(error.what());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // A file too large to hold, met while packing or inspecting it.
    ReportFailure(
        quindle::IoFailure{quindle::IoOperation::Read, quindle::IoError::NoMemory, {}, 0});
    return kExitFailure;
  }
  return exitCode;
}
