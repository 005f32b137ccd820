/*
 * Converts between packages and plain tables in both directions. RunUnpack and RunPack follow the
 * same path: refuse an output that is the input, read and convert wholly in memory, and only then
 * hand the bytes to WriteToolOutput. A failed read or conversion therefore never reaches the step
 * that writes the output.
 */
#include <filesystem>
#include <memory>
#include <utility>

#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/io.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/pak.h"

namespace quindle::cli {
namespace {

// Opens the input, checks its size and then reads it, turning the failure of any of the three
// steps into a ToolFailure for RunPack to report.
Result<Bytes, ToolFailure> ReadPackableTable(const std::filesystem::path& path) {
  auto file = OpenToolInput(path);
  if (!file) return ToolFailure(file.error());
  // The package declares the table's length as a positive 32-bit number; checked before the
  // table is read, so that a huge file is refused without being loaded (a stream is in memory
  // already, within OpenInput's bound).
  if (auto packable = CheckPackable(file.value()->Size()); !packable) {
    return ToolFailure(WithPakPath(packable.error(), ReportedInputPath(path)));
  }
  auto bytes = ReadWholeInput(path, *file.value());
  if (!bytes) return ToolFailure(bytes.error());
  // Moves the bytes out of the result, which avoids copying a large table.
  return std::move(bytes).value();
}

// A failure to open is wrapped as a PakFailure, so RunUnpack has one kind of failure to report for
// opening and unpacking alike.
Result<Bytes, PakFailure> UnpackInput(const std::filesystem::path& path) {
  auto package = OpenToolInput(path);
  if (!package) return PakFailure(package.error());
  return UnpackChosenPackage(ReportedInputPath(path), *package.value());
}

// Whether the output is the input itself, which the tool never changes: then says so on err.
bool RefusedAsOwnInput(const ConversionOptions& options, std::ostream& err) {
  if (!IsInputFile(options.input, options.output)) return false;
  ReportFailure(err, OutputIsInput{options.output});
  return true;
}

}  // namespace

int RunUnpack(const ConversionOptions& options, std::ostream& out, std::ostream& err) {
  // Must stay ahead of the reading and writing below, since it is what keeps the input file from
  // being overwritten.
  if (RefusedAsOwnInput(options, err)) return kExitFailure;
  auto unpacked = UnpackInput(options.input);
  if (!unpacked) {
    ReportFailure(err, unpacked.error());
    return kExitFailure;
  }
  return WriteToolOutput(options.output, unpacked.value(), out, err);
}

int RunPack(const ConversionOptions& options, std::ostream& out, std::ostream& err) {
  if (RefusedAsOwnInput(options, err)) return kExitFailure;
  auto table = ReadPackableTable(options.input);
  if (!table) {
    ReportFailure(err, table.error());
    return kExitFailure;
  }
  // The level is passed on as it is; the range 0 to 9 is enforced by the option in AddPackCommand,
  // so another caller has to keep to it.
  auto package = PackTable(table.value(), options.level);
  if (!package) {
    // PackTable gets bytes and a level but no path, so the input's path is added to its failure
    // here.
    ReportFailure(err, WithPakPath(package.error(), ReportedInputPath(options.input)));
    return kExitFailure;
  }
  return WriteToolOutput(options.output, package.value(), out, err);
}

void AddUnpackCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<ConversionOptions>();
  CLI::App* command = app.add_subcommand("unpack", "Unpack a package into a plain table");
  command->footer(
      "Writes exactly the bytes the viewer reads: as many as the package declares, zero where "
      "the stream gives less.");
  AddPathOption(*command, "PAK", options->input, "package to unpack, - for standard input")
      ->required();
  // Required, so bytes go to standard output only when "-" is given for it.
  AddPathOption(*command, "-o,--output", options->output,
                "plain table to write, - for standard output")
      ->required();
  command->callback([options, &run] { run.exitCode = RunUnpack(*options, run.out, run.err); });
}

void AddPackCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<ConversionOptions>();
  CLI::App* command = app.add_subcommand("pack", "Pack a plain table into a package");
  command->footer(
      "Writes the table's length as 32-bit little-endian, then one zlib stream of it; "
      "unpacking the package gives the table back byte for byte.");
  AddPathOption(*command, "BIN", options->input, "plain table to pack, - for standard input")
      ->required();
  AddPathOption(*command, "-o,--output", options->output, "package to write, - for standard output")
      ->required();
  // Level 0 stores without compressing and 9 compresses hardest. A value such as 10 is refused
  // while parsing, before RunPack runs; the help shows the default held in the options.
  command->add_option("--level", options->level, "zlib compression level")
      ->check(CLI::Range(0, 9))
      ->capture_default_str();
  command->callback([options, &run] { run.exitCode = RunPack(*options, run.out, run.err); });
}

}  // namespace quindle::cli
