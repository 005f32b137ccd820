/*
 * Carries out the list command: reads a table or package and writes its cut-scenes and actors to
 * out, as aligned text or as one JSON object. AddListCommand registers the options and a callback,
 * which calls RunList once the command line has been parsed. RunList loads the object names, then
 * the cut-scene file, builds the views from both and prints them. A failure before printing is
 * reported on err and ends the run with nothing written to out.
 */
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/columns.h"
#include "cli/commands.h"
#include "cli/cutscene_input.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/object_file.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/text.h"
#include "view/view.h"

namespace quindle::cli {
namespace {

// What an actor's row shows in text output when no object-ID file was given.
constexpr const char* kNoNamePlaceholder = "(no object file)";

std::vector<std::string> CutSceneCells(const CutSceneView& view) {
  return {VisibleText(view.row), VisibleText(view.numItems), VisibleText(view.numFrames),
          VisibleText(view.soundTrack)};
}

// A row is shown in quotes and the placeholder without, so an actor whose name happens to read
// like the placeholder can still be told apart.
std::vector<std::string> ActorCells(const ActorView& actor) {
  return {"slot " + std::to_string(actor.entry.objectSlot),
          actor.row ? QuotedText(*actor.row) : kNoNamePlaceholder, VisibleText(actor.numMeshes),
          VisibleText(actor.frameOffset)};
}

void PrintText(std::ostream& out, const CutSceneFile& file,
               const std::vector<CutSceneView>& views) {
  const bool package = file.kind.isPackage;
  out << InputText(file.path) << ": " << (package ? "package" : "plain table") << ", game version "
      << file.kind.gameVersion << ", " << file.table.recordCount << " records\n";
  out << "header " << QuotedText(file.table.header) << '\n';

  // All cells are added before the first line is printed, so that a wide cell in the last row can
  // still count for the first. Cut-scenes and actors are aligned separately.
  Columns cutScenes;
  Columns actors;
  for (const CutSceneView& view : views) {
    cutScenes.Add(CutSceneCells(view));
    for (const ActorView& actor : view.actors) actors.Add(ActorCells(actor));
  }
  for (const CutSceneView& view : views) {
    out << cutScenes.Line(CutSceneCells(view)) << '\n';
    for (const ActorView& actor : view.actors) {
      out << "    " << actors.Line(ActorCells(actor)) << '\n';
    }
  }
}

}  // namespace

ListOptions::ListOptions(CLI::App& command)
    : objects(command, "object-ID file that names the actors (the game version's column)") {}

int RunList(const ListOptions& options, std::ostream& out, std::ostream& err) {
  // Leaving out --objects is no failure: the result then holds a null pointer, which is passed on
  // to ViewCutScenes as "no names".
  auto names = options.objects.LoadIfGiven();
  if (!names) {
    ReportFailure(err, names.error());
    return kExitFailure;
  }
  auto opened = ReadCutSceneInput(options.file, err);
  if (!opened) {
    ReportFailure(err, opened.error());
    return kExitFailure;
  }
  CutSceneFile& file = opened.value();
  const std::vector<CutSceneView> views =
      ViewCutScenes(file.table, file.kind.gameVersion, names.value().get());
  if (options.json) {
    // Worked out before the first byte of JSON is written, so a failure here does not leave half a
    // document on out.
    auto uncovered = UncoveredRuns(*file.data, file.table);
    if (!uncovered) {
      ReportFailure(err, uncovered.error());
      return kExitFailure;
    }
    // Written as it is made, without a second copy of a long file's texts.
    out << std::setw(2) << CutSceneFileJson(file, views, std::move(uncovered).value()) << '\n';
  } else {
    PrintText(out, file, views);
  }
  return FinishOutput(out, err);
}

void AddListCommand(CLI::App& app, CommandRun& run) {
  CLI::App* command =
      app.add_subcommand("list", "List the cut-scenes and actors with the viewer's captions");
  // The parser fills these options and the callback reads them after this function has returned,
  // so the callback's shared pointer keeps them alive. run is held by reference and must outlast
  // the parsing.
  auto options = std::make_shared<ListOptions>(*command);
  command->footer(
      "A name ending in \".pak\" (letter case counts) is unpacked and read as 30 records of "
      "game version 4, any other as 44 records of game version 5. With --objects, actors are "
      "named from that game version's column; without it, only slot -1 has a row (\"None\"). "
      "Standard input (-) has no name and is read as a plain table; a package comes through "
      "it unpacked: cutseq unpack - -o - | cutseq list -.");
  AddPathOption(*command, "FILE", options->file, "cut-scene table or package, - for standard input")
      ->required();
  command->add_flag("--json", options->json, "print one JSON object");
  command->callback([options, &run] {
    // Both paths are known only after parsing, so the check sits here, before RunList reads either
    // of them.
    options->objects.RefuseSharedStandardInput(options->file);
    run.exitCode = RunList(*options, run.out, run.err);
  });
}

}  // namespace quindle::cli
