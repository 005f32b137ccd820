/*
 * Implements the diff subcommand, which compares two tables or packages and prints the differences
 * as text lines or as one JSON object. AddDiffCommand registers the options and a callback that
 * runs once the command line is parsed. The callback refuses inputs that would share standard
 * input, then RunDiff loads the object names, has CompareFiles read both inputs and prints the
 * list of differences. The exit code carries the answer, so failures need a code of their own,
 * apart from the one for files that differ.
 */
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/cutscene_input.h"
#include "cli/failure.h"
#include "cli/json_output.h"
#include "cli/object_file.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/text.h"
#include "cutscene/table_diff.h"
#include "view/view.h"

namespace quindle::cli {
namespace {

struct DiffOptions {
  explicit DiffOptions(CLI::App& command)
      : objects(command, "object-ID file that names the actors") {}
  std::filesystem::path a;
  std::filesystem::path b;
  ObjectFileOption objects;
  bool json = false;
};

// A file's actors named from its own game version's column.
ObjectRowOf RowsOf(const CutSceneFile& file, const ObjectIdTables* names) {
  // The version is copied into the returned function, which therefore does not depend on file
  // afterwards; names is kept as a bare pointer and must outlive the function.
  const GameVersion version = file.kind.gameVersion;
  return [version, names](std::int16_t slot) { return ActorRow(slot, version, names); };
}

// The slot number is given even when it has no name, in which case row is null. rows is called
// without a test, so it must be set; RunDiff passes the filled pair to the JSON output even when
// no object-ID file was given. Names pass through Utf8FromText because JSON strings have to be
// UTF-8.
Json ActorJson(const ActorEntry& actor, const ObjectRowOf& rows) {
  const auto row = rows(actor.objectSlot);
  return Json{{"frameOffset", actor.frameOffset},
              {"objectSlot", actor.objectSlot},
              {"meshCount", actor.meshCount},
              {"row", row ? Json(Utf8FromText(*row)) : Json(nullptr)}};
}

// Each difference as an object of its "kind", with the values of a and of b.
struct DifferenceJson {
  // Held by reference, so the ActorNaming must outlive this visitor; in RunDiff it is a local that
  // spans the whole loop.
  const ActorNaming& rows;

  Json operator()(const HeaderChanged& d) const {
    return Json{{"kind", "header"}, {"a", Utf8FromText(d.a)}, {"b", Utf8FromText(d.b)}};
  }
  Json operator()(const RecordCountChanged& d) const {
    return Json{{"kind", "recordCount"}, {"a", d.a}, {"b", d.b}};
  }
  Json operator()(const FieldChanged& d) const {
    return Json{{"kind", "field"},
                {"cutScene", d.cutScene},
                {"field", std::string(LayoutOf(d.field).name)},
                {"a", d.a},
                {"b", d.b}};
  }
  // The values of a and b stand under the actor count's field name, while "present" gives the
  // direction of the change.
  Json operator()(const PresenceChanged& d) const {
    return Json{{"kind", "presence"},
                {"cutScene", d.cutScene},
                {"present", d.becamePresent()},
                {"field", std::string(LayoutOf(TableField::ActorCount).name)},
                {"a", d.a},
                {"b", d.b}};
  }
  // Each side is named through its own rows, since the two files may be of different game
  // versions. The index goes out counted from 0, so index 0 here is the actor that the text output
  // counts as 1.
  Json operator()(const ActorChanged& d) const {
    return Json{{"kind", "actorChanged"},
                {"cutScene", d.cutScene},
                {"index", d.index},
                {"a", ActorJson(d.a, rows.a)},
                {"b", ActorJson(d.b, rows.b)}};
  }
  // An added actor exists only in b and a removed one only in a, so each object carries just that
  // side's key.
  Json operator()(const ActorAdded& d) const {
    return Json{{"kind", "actorAdded"},
                {"cutScene", d.cutScene},
                {"index", d.index},
                {"b", ActorJson(d.b, rows.b)}};
  }
  Json operator()(const ActorRemoved& d) const {
    return Json{{"kind", "actorRemoved"},
                {"cutScene", d.cutScene},
                {"index", d.index},
                {"a", ActorJson(d.a, rows.a)}};
  }
  Json operator()(const FileLengthChanged& d) const {
    return Json{{"kind", "fileLength"}, {"a", d.a}, {"b", d.b}};
  }
  Json operator()(const UncoveredBytesDiffer& d) const {
    return Json{{"kind", "uncoveredBytes"},
                {"first", d.first},
                {"last", d.last},
                {"differing", d.differing}};
  }
};

// Both files as the viewer reads them, and what differs between them.
struct Comparison {
  CutSceneFile a;
  CutSceneFile b;
  std::vector<TableDifference> differences;
};

// The first input is read completely before the second is opened. A failure in a therefore ends
// the comparison with b untouched, and warnings about a come before those about b.
Result<Comparison, ToolFailure> CompareFiles(const DiffOptions& options, std::ostream& err) {
  auto a = ReadCutSceneInput(options.a, err);
  if (!a) return a.error();
  auto b = ReadCutSceneInput(options.b, err);
  if (!b) return b.error();
  // The files are moved into the result before they are compared, because each owns its data
  // through a unique_ptr and cannot be copied. The differences start empty and are filled in
  // below.
  Comparison comparison{std::move(a).value(), std::move(b).value(), {}};
  auto differences = CompareTables({*comparison.a.data, comparison.a.table},
                                   {*comparison.b.data, comparison.b.table});
  if (!differences) return ToolFailure(differences.error());
  comparison.differences = std::move(differences).value();
  return comparison;
}

// Every failure here returns kExitCannotAnswer, so a script can tell "could not compare" from
// "compared and different". The object names are loaded first, so a bad object-ID file is reported
// before either table is read.
int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  auto names = options.objects.LoadIfGiven();
  if (!names) {
    ReportFailure(err, names.error());
    return kExitCannotAnswer;
  }
  auto compared = CompareFiles(options, err);
  if (!compared) {
    ReportFailure(err, compared.error());
    return kExitCannotAnswer;
  }
  const Comparison& comparison = compared.value();

  // Null where no object-ID file was given. The pointer is borrowed from names, which stays alive
  // until this function returns.
  const ObjectIdTables* tables = names.value().get();
  // Text names the objects only where an object-ID file was given; JSON holds each actor's row
  // as "cutseq list --json" does.
  const ActorNaming rows{RowsOf(comparison.a, tables), RowsOf(comparison.b, tables)};
  if (options.json) {
    Json document = Json::array();
    for (const TableDifference& difference : comparison.differences) {
      document.push_back(std::visit(DifferenceJson{rows}, difference));
    }
    // The object is written even when nothing differs, with an empty "differences" array, whereas
    // the text form then prints nothing.
    out << Json{{"differences", std::move(document)}}.dump(2) << '\n';
  } else {
    const ActorNaming naming = tables == nullptr ? ActorNaming{} : rows;
    for (const TableDifference& difference : comparison.differences) {
      out << DescribeTableDifference(difference, naming) << '\n';
    }
  }
  // A failed write outranks the comparison's result. FinishOutput's own failure code is replaced
  // because the other commands' code for a failure, 1, means here that the files differ.
  if (FinishOutput(out, err) != kExitSuccess) return kExitCannotAnswer;
  return comparison.differences.empty() ? kExitNothingFound : kExitFound;
}

}  // namespace

void AddDiffCommand(CLI::App& app, CommandRun& run) {
  CLI::App* command =
      app.add_subcommand("diff", "Show what differs between two tables or packages");
  // Shared with the callback below, whose copy of the pointer keeps the options alive after this
  // function returns; the parser writes the paths and the flag straight into them.
  auto options = std::make_shared<DiffOptions>(*command);
  command->footer(
      "Each file is read as the viewer reads it: a name ending in \".pak\" (letter case counts) "
      "is unpacked and read as 30 records, any other as 44. Prints one line per difference, "
      "nothing when there is none: the header, the record count, a cut-scene that became "
      "present or Empty, a changed field of a record or of its offset-table entry, an actor "
      "added, removed or changed (actor lists are compared index by index; with --objects "
      "named from each file's game version; counted from 1, the JSON's index from 0), the "
      "file's length, and bytes that no read covers but that differ, one line for each stretch "
      "of nearby ones with how many of its bytes differ. Exits with 0 when the two are the "
      "same, 1 when they differ, and 2 when a file cannot be read or the command line is wrong "
      "(as check does; the other commands exit with 1 for a failure).");
  AddPathOption(*command, "A", options->a, "first table or package, - for standard input")
      ->required();
  AddPathOption(*command, "B", options->b, "second table or package, - for standard input")
      ->required();
  command->add_flag("--json", options->json, "print one JSON object");
  // run is captured by reference, so it must still exist when the command line is parsed;
  // RunCutseq keeps it as a local around the parse.
  command->callback([options, &run] {
    // Set before any work, so that running out of memory, which RunCutseq catches, also exits with
    // this command's code for a failure.
    run.failureExitCode = kExitCannotAnswer;
    // This has to wait for the callback, since the paths are known only after parsing. The
    // exception is a CLI::ParseError, so RunCutseq reports it as a usage error and nothing has
    // been read yet.
    if (IsStandardStream(options->a) && IsStandardStream(options->b)) {
      throw CLI::ValidationError("B",
                                 "standard input can be read only once, and A is read from it "
                                 "already");
    }
    options->objects.RefuseSharedStandardInput(options->a);
    options->objects.RefuseSharedStandardInput(options->b);
    run.exitCode = RunDiff(*options, run.out, run.err);
  });
}

}  // namespace quindle::cli
