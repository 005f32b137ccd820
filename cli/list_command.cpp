#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/cutscene_file.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/listing.h"
#include "cli/object_file.h"
#include "cli/visible_text.h"

namespace quindle::cli {
namespace {

// What an actor's row shows in text output when no object-ID file was given.
constexpr const char* kNoNamePlaceholder = "(no object file)";

std::vector<std::string> CutSceneCells(const CutSceneListing& listing) {
  return {VisibleText(listing.row), VisibleText(listing.numItemsCaption),
          VisibleText(listing.numFramesCaption), VisibleText(listing.soundTrackCaption)};
}

std::vector<std::string> ActorCells(const ActorListing& actor) {
  return {"slot " + std::to_string(actor.entry.objectSlot),
          actor.row ? QuotedText(*actor.row) : kNoNamePlaceholder,
          VisibleText(actor.numMeshesCaption), VisibleText(actor.frameOffsetCaption)};
}

void PrintText(const CutSceneFile& file, const std::vector<CutSceneListing>& listings) {
  const bool package = file.kind.isPackage;
  std::cout << file.path.string() << ": " << (package ? "package" : "plain table")
            << ", game version " << file.kind.gameVersion << ", " << file.table.recordCount
            << " records\n";
  std::cout << "header " << QuotedText(file.table.header) << '\n';

  Columns cutScenes;
  Columns actors;
  for (const CutSceneListing& listing : listings) {
    cutScenes.Add(CutSceneCells(listing));
    for (const ActorListing& actor : listing.actors) actors.Add(ActorCells(actor));
  }
  for (const CutSceneListing& listing : listings) {
    std::cout << cutScenes.Line(CutSceneCells(listing)) << '\n';
    for (const ActorListing& actor : listing.actors) {
      std::cout << "    " << actors.Line(ActorCells(actor)) << '\n';
    }
  }
}

struct ListOptions {
  explicit ListOptions(CLI::App& command)
      : objects(command, "object-ID file that names the actors (the game version's column)") {}

  std::filesystem::path file;
  ObjectFileOption objects;
  bool json = false;
};

int RunList(const ListOptions& options) {
  auto names = options.objects.LoadIfGiven();
  if (!names) {
    ReportFailure(names.error());
    return kExitFailure;
  }
  auto opened = OpenCutSceneFile(options.file);
  if (!opened) {
    ReportFailure(opened.error());
    return kExitFailure;
  }
  CutSceneFile& file = opened.value();
  if (auto read = ReadCutSceneRecords(*file.data, file.kind.recordCount, file.table); !read) {
    ReportFailure(TableReadFailure{file.path, read.error()});
    return kExitFailure;
  }
  const auto listings = ListCutScenes(file.table, file.kind.gameVersion, names.value().get());
  if (options.json) {
    std::cout << CutSceneFileJson(file, listings).dump(2) << '\n';
  } else {
    PrintText(file, listings);
  }
  return FinishStandardOutput();
}

}  // namespace

void AddListCommand(CLI::App& app, int& exitCode) {
  CLI::App* command =
      app.add_subcommand("list", "List the cut-scenes and actors with the viewer's captions");
  auto options = std::make_shared<ListOptions>(*command);
  command->footer(
      "A name ending in \".pak\" (letter case counts) is unpacked and read as 30 records of "
      "game version 4, any other as 44 records of game version 5. With --objects, actors are "
      "named from that game version's column; without it, only slot -1 has a row (\"None\").");
  command->add_option("FILE", options->file, "cut-scene table or package")->required();
  command->add_flag("--json", options->json, "print one JSON object");
  command->callback([options, &exitCode] { exitCode = RunList(*options); });
}

}  // namespace quindle::cli
