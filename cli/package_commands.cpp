#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/cutscene_input.h"
#include "cli/failure.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/io.h"
#include "common/text.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/pak.h"

namespace quindle::cli {
namespace {

// The table to pack, read whole; a warning on err where it looks like another kind of file.
Result<Bytes, ToolFailure> ReadPackableTable(const std::filesystem::path& path, std::ostream& err) {
  auto file = OpenToolInput(path);
  if (!file) return ToolFailure(file.error());
  WarnIfDocument(err, path, *file.value());
  if (LooksLikePackage(*file.value())) {
    ReportWarning(err, InputText(path) +
                           " looks like a package already, which is packed again; cutseq unpack "
                           "reads packages");
  }
  // The package declares the table's length as a positive 32-bit number; checked before the
  // table is read, so that a huge file is refused without being loaded (a stream is in memory
  // already, within OpenInput's bound).
  if (auto packable = CheckPackable(file.value()->Size()); !packable) {
    return ToolFailure(WithPakPath(packable.error(), ReportedInputPath(path)));
  }
  auto bytes = ReadWholeInput(path, *file.value());
  if (!bytes) return ToolFailure(bytes.error());
  return std::move(bytes).value();
}

// The option that writes a damaged package's table all the same.
constexpr const char* kAsViewerReadsOption = "--as-viewer-reads";

// The table that the package at path unpacks to. A damaged package is refused, each line of its
// damage said on err, unless the table is wanted as the viewer reads it; then they are warnings.
std::optional<Bytes> UnpackInput(const ConversionOptions& options, std::ostream& err) {
  auto package = OpenToolInput(options.input);
  if (!package) {
    ReportFailure(err, PakFailure(package.error()));
    return std::nullopt;
  }
  std::vector<std::string> damage = PackageDamage(*package.value());
  // Refused before its declared size is taken from memory: a plain table named ".pak" may
  // declare a gigabyte.
  if (!damage.empty() && !options.asViewerReads) {
    const std::string refusal = InputText(options.input) + ": " + damage.back() +
                                " (unpack writes it only with " + kAsViewerReadsOption + ")";
    damage.pop_back();
    WarnOfPackageDamage(err, options.input, damage);
    ReportError(err, refusal);
    return std::nullopt;
  }
  auto unpacked = UnpackChosenPackage(ReportedInputPath(options.input), *package.value());
  if (!unpacked) {
    ReportFailure(err, unpacked.error());
    return std::nullopt;
  }
  WarnOfPackageDamage(err, options.input, damage);
  return std::move(unpacked).value();
}

// Whether the output is the input itself, which the tool never changes: then says so on err.
bool RefusedAsOwnInput(const ConversionOptions& options, std::ostream& err) {
  if (!IsInputFile(options.input, options.output)) return false;
  ReportFailure(err, OutputIsInput{options.output, "input", options.input});
  return true;
}

// A level as zlib counts them, in the words that a level out of range is refused with.
CLI::Validator CompressionLevel() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        int level = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
        if (error != std::errc() || end != text.data() + text.size()) {
          return "a level is a whole number from " + std::to_string(kLowestPackLevel) + " to " +
                 std::to_string(kHighestPackLevel) + ", not \"" + PathText(text) + "\"";
        }
        if (level < kLowestPackLevel || level > kHighestPackLevel) {
          return DescribePakFailure(PakLevelOutOfRange{level});
        }
        return {};
      },
      std::to_string(kLowestPackLevel) + ".." + std::to_string(kHighestPackLevel));
}

}  // namespace

int RunUnpack(const ConversionOptions& options, std::ostream& out, std::ostream& err) {
  if (RefusedAsOwnInput(options, err)) return kExitFailure;
  const std::optional<Bytes> unpacked = UnpackInput(options, err);
  if (!unpacked) return kExitFailure;
  return WriteToolOutput(options.output, *unpacked, out, err);
}

int RunPack(const ConversionOptions& options, std::ostream& out, std::ostream& err) {
  if (RefusedAsOwnInput(options, err)) return kExitFailure;
  auto table = ReadPackableTable(options.input, err);
  if (!table) {
    ReportFailure(err, table.error());
    return kExitFailure;
  }
  auto package = PackTable(table.value(), options.level);
  if (!package) {
    ReportFailure(err, WithPakPath(package.error(), ReportedInputPath(options.input)));
    return kExitFailure;
  }
  return WriteToolOutput(options.output, package.value(), out, err);
}

void AddUnpackCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<ConversionOptions>();
  CLI::App* command = app.add_subcommand("unpack", "Unpack a package into a plain table");
  command->footer(
      "Writes exactly the bytes the viewer reads: as many as the package declares. A package "
      "whose stream is damaged, cut short, not a zlib stream, followed by extra bytes or "
      "inflating to another size than declared is refused with check's line about it, and "
      "nothing is written; --as-viewer-reads writes its table all the same, as the viewer reads "
      "it (cut at the declared size, or zero where the stream gives nothing), with that line as "
      "a warning.");
  AddPathOption(*command, "PAK", options->input, "package to unpack, - for standard input")
      ->required();
  AddPathOption(*command, "-o,--output", options->output,
                "plain table to write, - for standard output")
      ->required();
  command->add_flag(kAsViewerReadsOption, options->asViewerReads,
                    "write a damaged package's table as the viewer reads it");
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
  command->add_option("--level", options->level, "zlib compression level")
      ->check(CompressionLevel())
      ->capture_default_str();
  command->callback([options, &run] { run.exitCode = RunPack(*options, run.out, run.err); });
}

}  // namespace quindle::cli
