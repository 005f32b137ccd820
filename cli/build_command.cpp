#include "cli/build_command.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "cli/table_document.h"
#include "common/io.h"
#include "cutscene/cutseq_mod.h"
#include "cutscene/pak.h"

namespace quindle::cli {
namespace {

// Packages are built as "cutseq pack" packs them.
constexpr int kPackageLevel = 9;
constexpr const char* kStandardStream = "-";

// A document that builds a table which a package cannot hold.
struct PackageRefusal {
  int cutSceneNumber = 0;  // the first of 31..44 that is not Empty; 0: the table is empty
  std::int16_t actorCount = 0;
};

struct SameFileRefusal {
  std::filesystem::path path;
};

struct NamedDocumentFailure {
  std::filesystem::path document;
  DocumentFailure failure;
};

using BuildCommandFailure = std::variant<IoFailure, PakFailure, NamedDocumentFailure, BuildFailure,
                                         PackageRefusal, SameFileRefusal>;

std::string Describe(const IoFailure& failure) { return DescribeIoFailure(failure); }
std::string Describe(const PakFailure& failure) { return DescribePakFailure(failure); }

std::string Describe(const NamedDocumentFailure& named) {
  const std::string name =
      named.document == kStandardStream ? "standard input" : named.document.string();
  return name + ": " + DescribeDocumentFailure(named.failure);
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

std::string Describe(const SameFileRefusal& refusal) {
  return "cannot build into " + refusal.path.string() + ": it is the document being read";
}

Result<std::string, IoFailure> ReadDocumentText(const std::filesystem::path& path) {
  std::ostringstream text;
  if (path == kStandardStream) {
    text << std::cin.rdbuf();
    if (std::cin.bad()) return IoFailure{IoOperation::Read, IoError::Failed, "standard input", 0};
    return std::move(text).str();
  }
  // A folder opens, but reads nothing; the file's own open tells why it cannot be read.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    return IoFailure{IoOperation::Open, IoError::IsDirectory, path, 0};
  }
  // Read as a stream, so that pipes and FIFOs work as files do.
  std::ifstream in(path, std::ios::binary);
  if (in.is_open()) {
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad()) return content;
  }
  auto opened = DiskFile::Open(path, MissingFile::Fail);
  if (!opened) return opened.error();
  return IoFailure{IoOperation::Read, IoError::Failed, path, 0};
}

bool BuildsPackage(const BuildOptions& options) {
  if (options.kind != BuildKind::FromName) return options.kind == BuildKind::Package;
  return options.output != kStandardStream && TableKindOf(options.output).isPackage;
}

Result<Bytes, BuildCommandFailure> PackageOf(const TableImage& image, Bytes table) {
  for (std::size_t i = kPackageRecordCount; i < image.records.size(); ++i) {
    if (image.records[i].actorCount != 0) {
      return BuildCommandFailure(
          PackageRefusal{static_cast<int>(i) + 1, image.records[i].actorCount});
    }
  }
  if (table.empty()) return BuildCommandFailure(PackageRefusal{});
  auto package = PackTable(table, kPackageLevel);
  if (!package) return BuildCommandFailure(package.error());
  return std::move(package).value();
}

Result<Bytes, BuildCommandFailure> BuildOutput(const BuildOptions& options) {
  if (options.document != kStandardStream && options.output != kStandardStream) {
    std::error_code ignored;
    if (std::filesystem::equivalent(options.document, options.output, ignored)) {
      return BuildCommandFailure(SameFileRefusal{options.output});
    }
  }
  auto text = ReadDocumentText(options.document);
  if (!text) return BuildCommandFailure(text.error());
  auto image = ReadTableDocument(text.value());
  if (!image) return BuildCommandFailure(NamedDocumentFailure{options.document, image.error()});
  auto table = BuildTable(image.value());
  if (!table) return BuildCommandFailure(table.error());
  if (!BuildsPackage(options)) return std::move(table).value();
  return PackageOf(image.value(), std::move(table).value());
}

int Fail(std::ostream& err, const std::string& message) {
  ReportError(err, message);
  return kExitFailure;
}

int WriteStandardOutput(std::ostream& out, std::ostream& err, std::string_view bytes) {
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return out ? kExitSuccess : Fail(err, "cannot write the standard output");
}

}  // namespace

int RunBuild(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  if (options.printTemplate) {
    return WriteStandardOutput(out, err, TemplateDocument().dump(2) + '\n');
  }
  auto bytes = BuildOutput(options);
  if (!bytes) {
    return Fail(err, std::visit([](const auto& each) { return Describe(each); }, bytes.error()));
  }
  const Bytes& built = bytes.value();
  if (options.output == kStandardStream) {
    return WriteStandardOutput(
        out, err, std::string_view(reinterpret_cast<const char*>(built.data()), built.size()));
  }
  if (auto written = WriteFileAtomically(options.output, built); !written) {
    return Fail(err, DescribeIoFailure(written.error()));
  }
  return kExitSuccess;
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
