#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/help_text.h"
#include "common/text.h"
#include "viewer/command_line.h"

namespace quindle::cli {
namespace {

// Every subcommand, in the order that --help lists them.
constexpr AddCommand kCommands[] = {
    AddListCommand,  AddUnpackCommand, AddPackCommand, AddObjectsCommand,
    AddCheckCommand, AddBuildCommand,  AddDiffCommand, AddSettingsCommand,
};

// The innermost command that the command line chose ("cutseq", "cutseq settings") with its
// parser.
struct ChosenCommand {
  const CLI::App* parser;
  std::string name;
};

ChosenCommand InnermostCommand(const CLI::App& app) {
  ChosenCommand chosen{&app, "cutseq"};
  for (auto commands = app.get_subcommands(); !commands.empty();
       commands = chosen.parser->get_subcommands()) {
    chosen.parser = commands.front();
    chosen.name += " " + chosen.parser->get_name();
  }
  return chosen;
}

bool HasCommands(const CLI::App& parser) {
  return !parser.get_subcommands([](const CLI::App*) { return true; }).empty();
}

// The first word left over that is not an option, where a command has subcommands and none of
// them was named: a mistyped command, such as "lsit".
std::optional<std::string> UnknownCommand(const CLI::App& parser) {
  if (!HasCommands(parser)) return std::nullopt;
  for (const std::string& word : parser.remaining()) {
    if (!word.starts_with('-')) return word;
  }
  return std::nullopt;
}

// Words of the command line are bytes, as paths are, and shown with the same escapes.
std::string CommandLineText(const std::string& text) { return PathText(text); }

void ReportParseError(std::ostream& err, const CLI::App& app, const CLI::ParseError& error) {
  const ChosenCommand chosen = InnermostCommand(app);
  const std::string listing = " (" + chosen.name + " --help lists the commands)";
  if (const auto unknown = UnknownCommand(*chosen.parser)) {
    ReportError(err, "unknown command \"" + CommandLineText(*unknown) + "\"" + listing);
    return;
  }
  if (HasCommands(*chosen.parser) && chosen.parser->get_require_subcommand_min() > 0) {
    ReportError(err, "no command given" + listing);
    return;
  }
  ReportUsageError(err, CommandLineText(error.what()), chosen.name);
}

}  // namespace

int RunCutseq(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "Shows cut-scene tables and packages as the Quindle viewer does, checks them, "
      "converts between packages and plain tables, and builds them from JSON documents.",
      "cutseq");
  app.formatter(std::make_shared<WrappingFormatter>());  // before the commands, which take it over
  app.set_version_flag("--version", VersionText("cutseq"));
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
    ReportParseError(err, app, error);
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // Where a command's own sizes are known, it refuses what memory cannot hold before it
    // starts; this is for all else, so that no command ends without its one line.
    ReportError(err, "not enough memory");
    return run.failureExitCode;
  }
  return run.exitCode;
}

int RunCutseq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return RunCutseq(static_cast<int>(argv.size()), argv.data(), out, err);
}

}  // namespace quindle::cli
