/*
 * Turns a JSON document into a table or package and writes it to a file or standard output. The
 * parser fills a BuildOptions, and RunBuild hands it to Build, which reads, decodes and parses the
 * document, compacts the image if asked, builds the table and packs it where a package is wanted.
 * Each step yields its value or a BuildCommandFailure, which the Describe overloads turn into the
 * text of the error line. WriteToolOutput is reached only after Build has succeeded, so a refused
 * document does not touch the output.
 */
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "cli/commands.h"
#include "cli/document_text.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "cli/table_document.h"
#include "cli/tool_io.h"
#include "common/io.h"
#include "common/text.h"
#include "cutscene/pak.h"
#include "cutscene/table_image.h"
#include "cutscene/table_kind.h"
#include "cutscene/table_save.h"

namespace quindle::cli {
namespace {

// Keeps the path beside the failure because Describe is handed nothing but this value and has to
// name the document.
struct NamedDocumentFailure {
  std::filesystem::path document;
  DocumentFailure failure;
};

// A table that cannot be built, with what the document can do about it where that is clear.
struct RefusedTable {
  BuildFailure failure;
  // Empty when there is no advice; otherwise it starts with "; ", so that Describe can append it
  // directly to the failure's text.
  std::string hint;
};

// The tool's own failures, and those of a document and of the table it describes.
using BuildCommandFailure =
    std::variant<ToolFailure, NamedDocumentFailure, RefusedTable, PackageRefusal, NoMemoryForTable>;

// The generic lambda in RunBuild picks among these overloads by the alternative the variant holds,
// so a new kind of BuildCommandFailure needs an overload here too.
std::string Describe(const ToolFailure& failure) { return DescribeToolFailure(failure); }

std::string Describe(const NamedDocumentFailure& named) {
  return InputText(named.document) + ": " + DescribeDocumentFailure(named.failure);
}

std::string Describe(const RefusedTable& refused) {
  return "cannot build the table: " + DescribeBuildFailure(refused.failure) + refused.hint;
}

std::string Describe(const PackageRefusal& refusal) {
  return "cannot build a package: " + DescribePackageRefusal(refusal);
}

std::string Describe(const NoMemoryForTable& failure) {
  return "cannot build the package: not enough memory to hold its table of " +
         std::to_string(failure.length) + " bytes";
}

// What the document can change about a refused table. A record that shares bytes with another
// part, or runs past the end, gets a place of its own through a null recordOffset; a record past
// the end of a document without fileLength lies past a file that holds nothing but the header
// and the offset table.
std::string HintFor(const BuildFailure& failure, const TableImage& image) {
  const bool conflict = failure.code == BuildError::PartsDisagree;
  if (!conflict && failure.code != BuildError::PastTheEnd) return {};
  const TablePart* record = nullptr;
  // Only a record can be moved by editing recordOffset. The failing part is tried first;
  // failure.other is looked at only for a conflict, the one case here that sets two parts against
  // each other.
  if (failure.part.kind == TablePart::Kind::Record) {
    record = &failure.part;
  } else if (conflict && failure.other.kind == TablePart::Kind::Record) {
    record = &failure.other;
  }
  if (record == nullptr) return {};
  if (!conflict && !image.fileLength) {
    return "; the document gives no fileLength, so the file ends after the offset table and "
           "the records given new places";
  }
  // Records are numbered from 1 but entries from 0: cut-scene 5 is described by entries[4].
  std::string hint = "; \"recordOffset\": null in entries[" + std::to_string(record->number - 1) +
                     "] gives cut-scene " + std::to_string(record->number) +
                     "'s record a place of its own";
  // When two records collide, moving either one settles it, so both are named. For records 3 and 7
  // the hint gives entries[2], then entries[6] in brackets. If record points at failure.other, the
  // first part is no record and there is no second choice to offer.
  if (conflict && record == &failure.part && failure.other.kind == TablePart::Kind::Record) {
    const int other = failure.other.number;
    hint += " (or in entries[" + std::to_string(other - 1) + "], cut-scene " +
            std::to_string(other) + "'s)";
  }
  return hint;
}

Result<Bytes, IoFailure> ReadDocumentText(const std::filesystem::path& path) {
  // A failed open passes straight through and_then, so the reading step runs only on an input that
  // was opened.
  return OpenToolInput(path).and_then(
      [&](const auto& input) { return ReadWholeInput(path, *input); });
}

bool BuildsPackage(const BuildOptions& options) {
  // --table and --package decide alone; the name counts only without them. Standard output has no
  // name to judge by, so it gets a plain table unless --package is given.
  if (options.kind != BuildKind::FromName) return options.kind == BuildKind::Package;
  return !IsStandardStream(options.output) && TableKindOf(options.output).isPackage;
}

// A warning on err where the output's name ends in ".pak" in other letter case, which the
// viewer, like build, takes for a plain table, while a file system that ignores letter case
// shows a package's name.
void WarnOfPackageNameInOtherCase(const BuildOptions& options, std::ostream& err) {
  // Under --table or --package the letter case of the name changes nothing, so there is nothing to
  // warn of.
  if (options.kind != BuildKind::FromName || IsStandardStream(options.output)) return;
  if (!EndsInPackageEndingInOtherCase(options.output)) return;
  ReportWarning(err, PathText(options.output) +
                         " gets a plain table: only a name ending in \".pak\" in lower case gets "
                         "a package, as the viewer reads it; --package writes one");
}

Result<Bytes, BuildCommandFailure> PackageOf(const TableImage& image, const SparseBytes& table) {
  // Looks at the records before packing, so that a refused image costs no packing work.
  if (auto refusal = RecordPastPackage(image.records)) return BuildCommandFailure(*refusal);
  auto package = PackBuiltTable(table);
  if (!package) {
    return std::visit(
        [](const auto& failure) {
          // PakFailure is not itself an alternative of BuildCommandFailure and goes in as a
          // ToolFailure; the other error PackBuiltTable can give is stored as it is.
          if constexpr (std::is_same_v<std::decay_t<decltype(failure)>, PakFailure>) {
            return BuildCommandFailure(ToolFailure(failure));
          } else {
            return BuildCommandFailure(failure);
          }
        },
        package.error());
  }
  return std::move(package).value();
}

// The bytes to write: a table as the runs of its bytes, or a package.
using BuildOutput = std::variant<SparseBytes, Bytes>;

Result<BuildOutput, BuildCommandFailure> Build(const BuildOptions& options) {
  // Comes before any reading or building, since writing the result would replace the very document
  // it was built from.
  if (IsInputFile(options.document, options.output)) {
    return BuildCommandFailure(
        ToolFailure(OutputIsInput{options.output, "document", options.document}));
  }
  auto text = ReadDocumentText(options.document);
  if (!text) return BuildCommandFailure(ToolFailure(text.error()));
  if (auto decoded = DecodeDocument(text.value()); !decoded) {
    return BuildCommandFailure(NamedDocumentFailure{options.document, decoded.error()});
  }
  // The view borrows text's buffer. It is therefore made only after DecodeDocument has had that
  // buffer, and text must stay alive and unchanged until ReadTableDocument returns.
  const std::string_view document(reinterpret_cast<const char*>(text.value().data()),
                                  text.value().size());
  auto image = ReadTableDocument(document);
  if (!image) return BuildCommandFailure(NamedDocumentFailure{options.document, image.error()});
  // From here on image is the new layout, so the build, the hint for a refused table and the
  // package check all judge that layout and not the offsets in the document.
  if (options.compact) image = CompactImage(image.value());
  auto table = BuildTable(image.value());
  if (!table) {
    return BuildCommandFailure(RefusedTable{table.error(), HintFor(table.error(), image.value())});
  }
  if (!BuildsPackage(options)) return BuildOutput(std::move(table).value());
  return PackageOf(image.value(), table.value()).transform([](Bytes package) {
    return BuildOutput(std::move(package));
  });
}

}  // namespace

int RunBuild(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  // Must come first: with --template the parser lets document and output stay empty, and Build
  // could do nothing with them.
  if (options.printTemplate) {
    out << TemplateDocument().dump(2) << '\n';
    return FinishOutput(out, err);
  }
  auto built = Build(options);
  if (!built) {
    ReportError(err, std::visit([](const auto& each) { return Describe(each); }, built.error()));
    return kExitFailure;
  }
  // Held back until the build has succeeded, so that a failed build reports its error without a
  // warning about an output that is not going to be written.
  WarnOfPackageNameInOtherCase(options, err);
  return std::visit(
      [&](const auto& bytes) { return WriteToolOutput(options.output, bytes, out, err); },
      built.value());
}

void AddBuildCommand(CLI::App& app, CommandRun& run) {
  // Shared because the parser's callbacks run after this function has returned; their copies of
  // the pointer keep the fields alive that the options write to. run is captured by reference and
  // has to outlive the parsing.
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command = app.add_subcommand(
      "build", "Build a table or package from its JSON document (as list --json writes it)");
  command->footer(
      "Builds the exact bytes the document describes: its header, entries, records, file "
      "length and uncovered bytes. Each record's and actor's \"view\" holds the viewer's "
      "texts and is not read. A record whose recordOffset is null is placed after "
      "everything else. A document of only a header and records builds a new table. "
      "--compact lays the records out anew in cut-scene order, each shared record once, with "
      "no gaps and no uncovered bytes. An output named \".pak\" (letter case counts) gets a "
      "package, any other a plain table.");
  auto* document =
      AddPathOption(*command, "DOC", options->document, "JSON document, - for standard input");
  auto* output = AddPathOption(*command, "-o,--output", options->output,
                               "table or package to write, - for standard output");
  // Both flags write the same field, so without the exclusion below the callback that ran last
  // would silently win.
  auto* table = command->add_flag_callback(
      "--table", [options] { options->kind = BuildKind::Table; }, "write a plain table");
  auto* package = command->add_flag_callback(
      "--package", [options] { options->kind = BuildKind::Package; }, "write a package");
  table->excludes(package);
  auto* compact = command->add_flag(
      "--compact", options->compact,
      "lay the records out anew, one after another, dropping gaps and uncovered bytes");
  auto* printTemplate = command->add_flag("--template", options->printTemplate,
                                          "print a small document to start a new table from");
  // A template depends on none of these options, so giving one beside it is a usage error and not
  // quietly ignored.
  printTemplate->excludes(document)->excludes(output)->excludes(table)->excludes(package);
  printTemplate->excludes(compact);
  command->callback([options, &run] {
    // DOC and -o cannot be marked as required, because --template needs neither. They are checked
    // here instead, once everything is parsed: "build doc.json" without -o ends here and never
    // reaches RunBuild.
    if (!options->printTemplate && (options->document.empty() || options->output.empty())) {
      throw CLI::ValidationError("build", "needs DOC and -o OUT, or --template");
    }
    run.exitCode = RunBuild(*options, run.out, run.err);
  });
}

}  // namespace quindle::cli
