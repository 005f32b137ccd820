#include <memory>
#include <ostream>
#include <string>
#include <variant>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "cli/table_document.h"
#include "cli/tool_io.h"
#include "common/io.h"
#include "common/text.h"
#include "cutscene/pak.h"
#include "cutscene/table_kind.h"

namespace quindle::cli {
namespace {

// A document that builds a table which a package cannot hold.
struct PackageRefusal {
  int cutSceneNumber = 0;  // the first of 31..44 that is not Empty; 0: the table is empty
  std::int16_t actorCount = 0;
};

struct NamedDocumentFailure {
  std::filesystem::path document;
  DocumentFailure failure;
};

// The tool's own failures, and those of a document and of the table it describes.
using BuildCommandFailure =
    std::variant<ToolFailure, NamedDocumentFailure, BuildFailure, PackageRefusal>;

std::string Describe(const ToolFailure& failure) { return DescribeToolFailure(failure); }

std::string Describe(const NamedDocumentFailure& named) {
  return InputText(named.document) + ": " + DescribeDocumentFailure(named.failure);
}

std::string Describe(const BuildFailure& failure) {
  std::string description = "cannot build the table: " + DescribeBuildFailure(failure);
  const bool recordInvolved =
      failure.part.kind == TablePart::Kind::Record || failure.other.kind == TablePart::Kind::Record;
  if (recordInvolved &&
      (failure.code == BuildError::PartsDisagree || failure.code == BuildError::PastTheEnd)) {
    description += "; a record is given a new place by a null recordOffset in its entry";
  }
  return description;
}

std::string Describe(const PackageRefusal& refusal) {
  if (refusal.cutSceneNumber == 0) {
    return "cannot build a package of an empty table: a package of size 0 cannot be unpacked";
  }
  return "cannot build a package: it holds 30 cut-scenes, and cut-scene " +
         std::to_string(refusal.cutSceneNumber) + " is not Empty (actor count " +
         std::to_string(refusal.actorCount) + ")";
}

Result<std::string, IoFailure> ReadDocumentText(const std::filesystem::path& path) {
  auto bytes =
      OpenToolInput(path).and_then([&](const auto& input) { return ReadWholeInput(path, *input); });
  if (!bytes) return bytes.error();
  return std::string(bytes.value().begin(), bytes.value().end());
}

bool BuildsPackage(const BuildOptions& options) {
  if (options.kind != BuildKind::FromName) return options.kind == BuildKind::Package;
  return !IsStandardStream(options.output) && TableKindOf(options.output).isPackage;
}

Result<Bytes, BuildCommandFailure> PackageOf(const TableImage& image, Bytes table) {
  for (std::size_t i = kPackageRecordCount; i < image.records.size(); ++i) {
    if (image.records[i].actorCount != 0) {
      return BuildCommandFailure(
          PackageRefusal{static_cast<int>(i) + 1, image.records[i].actorCount});
    }
  }
  if (table.empty()) return BuildCommandFailure(PackageRefusal{});
  auto package = PackTable(table, kDefaultPackLevel);  // as "cutseq pack" packs
  if (!package) return BuildCommandFailure(ToolFailure(package.error()));
  return std::move(package).value();
}

Result<Bytes, BuildCommandFailure> BuildOutput(const BuildOptions& options) {
  if (IsInputFile(options.document, options.output)) {
    return BuildCommandFailure(ToolFailure(OutputIsInput{options.output, "document"}));
  }
  auto text = ReadDocumentText(options.document);
  if (!text) return BuildCommandFailure(ToolFailure(text.error()));
  auto image = ReadTableDocument(text.value());
  if (!image) return BuildCommandFailure(NamedDocumentFailure{options.document, image.error()});
  auto table = BuildTable(image.value());
  if (!table) return BuildCommandFailure(table.error());
  if (!BuildsPackage(options)) return std::move(table).value();
  return PackageOf(image.value(), std::move(table).value());
}

}  // namespace

int RunBuild(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  if (options.printTemplate) {
    out << TemplateDocument().dump(2) << '\n';
    return FinishOutput(out, err);
  }
  auto bytes = BuildOutput(options);
  if (!bytes) {
    ReportError(err, std::visit([](const auto& each) { return Describe(each); }, bytes.error()));
    return kExitFailure;
  }
  return WriteToolOutput(options.output, bytes.value(), out, err);
}

void AddBuildCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command = app.add_subcommand(
      "build", "Build a table or package from its JSON document (as list --json writes it)");
  command->footer(
      "Builds the exact bytes the document describes: its header, entries, records, file "
      "length and uncovered bytes. A record whose recordOffset is null is placed after "
      "everything else. A document of only a header and records builds a new table. An output "
      "named \".pak\" (letter case counts) gets a package, any other a plain table.");
  auto* document =
      AddPathOption(*command, "DOC", options->document, "JSON document, - for standard input");
  auto* output = AddPathOption(*command, "-o,--output", options->output,
                               "table or package to write, - for standard output");
  auto* table = command->add_flag_callback(
      "--table", [options] { options->kind = BuildKind::Table; }, "write a plain table");
  auto* package = command->add_flag_callback(
      "--package", [options] { options->kind = BuildKind::Package; }, "write a package");
  table->excludes(package);
  auto* printTemplate = command->add_flag("--template", options->printTemplate,
                                          "print a small document to start a new table from");
  printTemplate->excludes(document)->excludes(output)->excludes(table)->excludes(package);
  command->callback([options, &run] {
    if (!options->printTemplate && (options->document.empty() || options->output.empty())) {
      throw CLI::ValidationError("build", "needs DOC and -o OUT, or --template");
    }
    run.exitCode = RunBuild(*options, run.out, run.err);
  });
}

}  // namespace quindle::cli
