#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/object_file.h"
#include "cli/visible_text.h"
#include "objectid/objectid_layout.h"

namespace quindle::cli {
namespace {

// Whether the file gives the objects of a game version a value each.
bool VersionHasValues(int version) {
  for (const auto& section : objectid_layout::kSections) {
    if (section.target == objectid_layout::SectionTarget::ObjectNames &&
        section.version == version) {
      return section.hasValues;
    }
  }
  return false;
}

// Every slot that holds a name or a value, by game version, then every mesh name; slots that
// the file leaves empty are left out here (the JSON holds them all).
void PrintText(const std::filesystem::path& path, const ObjectIdTables& tables) {
  std::cout << path.string() << ": object-ID file\n";
  for (int version = 1; version <= kObjectIdVersionCount; ++version) {
    const bool hasValues = VersionHasValues(version);
    std::vector<std::vector<std::string>> lines;
    for (int slot = 0; slot < kObjectSlotCount; ++slot) {
      const std::string& name = tables.ObjectName(version, slot);
      const std::uint32_t value = tables.objectValues[version - 1][slot];
      if (name.empty() && value == 0) continue;
      std::vector<std::string> cells{"slot " + std::to_string(slot), QuotedText(name)};
      if (hasValues) cells.push_back("value " + std::to_string(value));
      lines.push_back(std::move(cells));
    }
    std::cout << "object names, game version " << version << ": " << lines.size() << " of "
              << kObjectSlotCount << " slots filled\n";
    Columns columns;
    for (const auto& cells : lines) columns.Add(cells);
    for (const auto& cells : lines) std::cout << "    " << columns.Line(cells) << '\n';
  }
  std::cout << "mesh names:\n";
  Columns columns;
  std::vector<std::vector<std::string>> lines;
  for (int mesh = 0; mesh < kMeshNameCount; ++mesh) {
    lines.push_back({"mesh " + std::to_string(mesh), QuotedText(tables.meshNames[mesh])});
    columns.Add(lines.back());
  }
  for (const auto& cells : lines) std::cout << "    " << columns.Line(cells) << '\n';
}

struct ObjectsOptions {
  std::filesystem::path file;
  bool json = false;
};

int RunObjects(const ObjectsOptions& options) {
  auto loaded = LoadObjectFile(options.file);
  if (!loaded) {
    ReportFailure(loaded.error());
    return kExitFailure;
  }
  if (options.json) {
    std::cout << ObjectTablesJson(*loaded.value()).dump(2) << '\n';
  } else {
    PrintText(options.file, *loaded.value());
  }
  return FinishStandardOutput();
}

}  // namespace

void AddObjectsCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ObjectsOptions>();
  CLI::App* command =
      app.add_subcommand("objects", "Print the name tables of an object-ID file as loaded");
  command->footer(
      "Object names and values of game versions 1 to 5 and the 81 mesh names. The text output "
      "leaves out slots without a name or value; --json holds them all.");
  command->add_option("OBJFILE", options->file, "object-ID file")->required();
  command->add_flag("--json", options->json, "print one JSON object, empty slots included");
  command->callback([options, &exitCode] { exitCode = RunObjects(*options); });
}

}  // namespace quindle::cli
