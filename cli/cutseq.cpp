#include <ostream>
#include <string>

#include "cli/commands.h"

namespace quindle::cli {
namespace {

// Every subcommand, in the order that --help lists them.
constexpr AddCommand kCommands[] = {
    AddListCommand,  AddUnpackCommand, AddPackCommand,     AddObjectsCommand,
    AddCheckCommand, AddBuildCommand,  AddSettingsCommand,
};

}  // namespace

int RunCutseq(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "Shows cut-scene tables and packages as the Quindle viewer does, checks them, "
      "converts between packages and plain tables, and builds them from JSON documents.",
      "cutseq");
  app.set_version_flag("--version", std::string("cutseq ") + QUINDLE_VERSION);
  app.require_subcommand(1);
  // "/games/cutseq.bin" is a path, never an option, on every system.
  app.allow_windows_style_options(false);

  CommandRun run{out, err};
  for (const AddCommand add : kCommands) add(app, run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& request) {
    return app.exit(request, out, err);  // --help and --version
  } catch (const CLI::ParseError& error) {
    ReportUsageError(err, error.what());
    return kExitUsage;
  }
  return run.exitCode;
}

}  // namespace quindle::cli
