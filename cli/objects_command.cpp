/*
 * Prints the object names, values and mesh names of one object-ID file, as text or JSON.
 * AddObjectsCommand registers the command, and its callback runs RunObjects, which loads the whole
 * file before either form is written.
 */
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/object_file.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/text.h"

namespace quindle::cli {
namespace {

// Every slot that holds a name or a value, by game version, then every mesh name; slots that
// the file leaves empty are left out here (the JSON holds them all).
void PrintText(std::ostream& out, const std::filesystem::path& path, const ObjectIdTables& tables) {
  out << InputText(path) << ": object-ID file\n";
  for (int version = 1; version <= kObjectIdVersionCount; ++version) {
    const bool hasValues = VersionHasValues(version);
    // Collected before printing, because the heading states how many slots are filled and the
    // Columns need every row before the first Line call.
    std::vector<std::vector<std::string>> lines;
    for (int slot = 0; slot < kObjectSlotCount; ++slot) {
      const std::string& name = tables.ObjectName(version, slot);
      // Versions count from 1 but this array from 0: version 1 is read from objectValues[0].
      // ObjectName takes the version itself.
      const std::uint32_t value = tables.objectValues[version - 1][slot];
      // A slot is dropped when it has neither name nor value; one with value 7 and no name is
      // still listed, with an empty quoted name.
      if (name.empty() && value == 0) continue;
      std::vector<std::string> cells{"slot " + std::to_string(slot), QuotedText(name)};
      if (hasValues) cells.push_back("value " + std::to_string(value));
      lines.push_back(std::move(cells));
    }
    out << "object names, game version " << version << ": " << lines.size() << " of "
        << kObjectSlotCount << " slots filled\n";
    Columns columns;
    for (const auto& cells : lines) columns.Add(cells);
    for (const auto& cells : lines) out << "    " << columns.Line(cells) << '\n';
  }
  out << "mesh names:\n";
  Columns columns;
  std::vector<std::vector<std::string>> lines;
  // Unlike object slots, mesh names are not filtered, so an empty one keeps its line and its
  // number, counted from 0.
  for (int mesh = 0; mesh < kMeshNameCount; ++mesh) {
    lines.push_back({"mesh " + std::to_string(mesh), QuotedText(tables.meshNames[mesh])});
    columns.Add(lines.back());
  }
  for (const auto& cells : lines) out << "    " << columns.Line(cells) << '\n';
}

}  // namespace

int RunObjects(const ObjectsOptions& options, std::ostream& out, std::ostream& err) {
  // Loaded directly rather than through ObjectFileOption, whose null result for an option left out
  // therefore cannot arise here.
  auto loaded = LoadObjectFile(options.file);
  if (!loaded) {
    ReportFailure(err, loaded.error());
    return kExitFailure;
  }
  if (options.json) {
    // dump(2) builds the whole indented text in memory before the first byte goes to out.
    out << ObjectTablesJson(*loaded.value()).dump(2) << '\n';
  } else {
    PrintText(out, options.file, *loaded.value());
  }
  return FinishOutput(out, err);
}

void AddObjectsCommand(CLI::App& app, CommandRun& run) {
  // Shared with the callback, which keeps the options alive while the parser fills them in.
  auto options = std::make_shared<ObjectsOptions>();
  CLI::App* command =
      app.add_subcommand("objects", "Print the name tables of an object-ID file as loaded");
  command->footer(
      "Object names and values of game versions 1 to 5 and the 81 mesh names. The text output "
      "leaves out slots without a name or value; --json holds them all.");
  AddPathOption(*command, "OBJFILE", options->file, "object-ID file, - for standard input")
      ->required();
  command->add_flag("--json", options->json, "print one JSON object, empty slots included");
  command->callback([options, &run] { run.exitCode = RunObjects(*options, run.out, run.err); });
}

}  // namespace quindle::cli
