#include "cli/cutseq.h"

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/near_name.h"
#include "common/text.h"
#include "view/version_text.h"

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

bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word.starts_with('-');  // "-" alone is standard input
}

// The first word left over that looks like an option, which the command does not have.
std::optional<std::string> UnknownOption(const CLI::App& parser) {
  for (const std::string& word : parser.remaining()) {
    if (IsOptionWord(word)) return word.substr(0, word.find('='));
  }
  return std::nullopt;
}

std::vector<std::string> CommandNames(const CLI::App& parser) {
  std::vector<std::string> names;
  for (const CLI::App* command : parser.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

std::vector<std::string> OptionNames(const CLI::App& parser) {
  std::vector<std::string> names;
  for (const CLI::Option* option : parser.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// Words of the command line are bytes, as paths are, and shown with the same escapes.
std::string CommandLineText(const std::string& text) { return PathText(text); }

std::string Quoted(const std::string& word) { return "\"" + CommandLineText(word) + "\""; }

// "; did you mean "check"?" where one of names is near word.
std::string Suggestion(const std::string& word, const std::vector<std::string>& names) {
  const auto near = NearName(word, names);
  return near ? "; did you mean " + Quoted(*near) + "?" : std::string();
}

// The parser's own message in the tool's words: "--objects: 1 required TEXT missing" says that
// the option needs a value, "--table excludes --package" that the two cannot be given
// together, and the words that no option or argument took are named one by one.
std::string UsageMessage(const CLI::App& parser, const CLI::ParseError& error) {
  std::string message = CommandLineText(error.what());
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::size_t colon = message.find(": ");
    if (colon != std::string::npos && message.ends_with(" missing")) {
      return message.substr(0, colon) + " needs a value";
    }
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    constexpr std::string_view kExcludes = " excludes ";
    const std::size_t at = message.find(kExcludes);
    if (at != std::string::npos) {
      return message.substr(0, at) + " and " + message.substr(at + kExcludes.size()) +
             " cannot be given together";
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extra = parser.remaining();
    std::string words;
    for (const std::string& word : extra) words += (words.empty() ? "" : ", ") + Quoted(word);
    return (extra.size() == 1 ? "unexpected argument " : "unexpected arguments ") + words;
  }
  return message;
}

void ReportParseError(std::ostream& err, const CLI::App& app, const CLI::ParseError& error) {
  const ChosenCommand chosen = InnermostCommand(app);
  const std::string listing = " (" + chosen.name + " --help lists the commands)";
  if (const auto unknown = UnknownCommand(*chosen.parser)) {
    ReportError(err, "unknown command " + Quoted(*unknown) +
                         Suggestion(*unknown, CommandNames(*chosen.parser)) + listing);
    return;
  }
  // A mistyped option leaves its value over as well: the option is what to name.
  if (const auto option = UnknownOption(*chosen.parser)) {
    ReportUsageError(
        err, "unknown option " + Quoted(*option) + Suggestion(*option, OptionNames(*chosen.parser)),
        chosen.name);
    return;
  }
  if (HasCommands(*chosen.parser) && chosen.parser->get_require_subcommand_min() > 0) {
    ReportError(err, "no command given" + listing);
    return;
  }
  ReportUsageError(err, UsageMessage(*chosen.parser, error), chosen.name);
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
