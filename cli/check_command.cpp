/*
 * Examines a table or package and reports its findings as text lines or one JSON object, with an
 * exit code that tells "nothing", "something" and "could not check" apart. RunCheck gets the
 * findings from FindProblems, which opens the input once and gathers them in a fixed order: the
 * packed stream, the records the viewer shows, then a package's remaining records. What prevents
 * the check comes back as a ToolFailure, and the findings gathered until then are dropped.
 */
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/cutscene_input.h"
#include "cli/failure.h"
#include "cli/findings.h"
#include "cli/json_output.h"
#include "cli/object_file.h"
#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/io.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/pak.h"

namespace quindle::cli {
namespace {

Result<std::vector<std::string>, ToolFailure> FindProblems(const CheckOptions& options,
                                                           std::ostream& err) {
  auto names = options.objects.LoadIfGiven();
  if (!names) return ToolFailure(names.error());
  auto input = OpenToolInput(options.file);
  if (!input) return ToolFailure(input.error());
  WarnIfDocument(err, options.file, *input.value());

  // A package's stream is looked at before it is unpacked, from the same bytes: an input read
  // from a pipe cannot be read twice.
  std::vector<std::string> findings;
  if (TableKindOf(options.file).isPackage) {
    auto inspection = InspectPak(*input.value());
    if (!inspection) {
      // InspectPak sees only the stream, so the path for the message is added here.
      return ToolFailure(WithPakPath(inspection.error(), ReportedInputPath(options.file)));
    }
    findings = PackageFindings(inspection.value());
  }
  // Gives the input away, so InspectPak has to borrow it before this point and nothing may use it
  // afterwards.
  auto opened = ReadCutSceneFile(ReportedInputPath(options.file), std::move(input).value());
  if (!opened) return ToolFailure(opened.error());
  CutSceneFile& file = opened.value();

  const auto read = ReadCutSceneRecords(*file.data, file.kind.recordCount, file.table);
  // A negative record offset is one of the things this command reports, so it goes on to
  // TableFindings inside read; any other read failure ends the check.
  if (!read && !std::holds_alternative<NegativeRecordOffset>(read.error())) {
    return ToolFailure(CutSceneFileFailure(TableReadFailure{file.path, read.error()}));
  }
  for (std::string& finding : TableFindings(file.table, file.kind.recordCount, file.data->Size(),
                                            read, file.kind.gameVersion, names.value().get())) {
    findings.push_back(std::move(finding));
  }
  // file.table was read for the shown records only, so all entries are read again into a table of
  // their own. With 30 of 44 shown, this covers records 31 to 44. A failure of this second read
  // does not end the check but is handed on with the table.
  if (file.kind.isPackage) {
    CutSceneTable allRecords;
    const auto readAll = ReadCutSceneRecords(*file.data, kTableEntryCount, allRecords);
    for (std::string& finding :
         UnshownRecordFindings(allRecords, file.kind.recordCount, file.data->Size(), readAll)) {
      findings.push_back(std::move(finding));
    }
  }
  return findings;
}

}  // namespace

CheckOptions::CheckOptions(CLI::App& command)
    : objects(command, "object-ID file in which to look up each actor's slot") {}

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  auto findings = FindProblems(options, err);
  if (!findings) {
    ReportFailure(err, findings.error());
    return kExitCannotAnswer;
  }
  const std::string name = InputText(options.file);
  if (options.json) {
    out << Json{{"file", name}, {"findings", findings.value()}}.dump(2) << '\n';
  } else {
    for (const std::string& finding : findings.value()) out << name << ": " << finding << '\n';
    if (findings.value().empty()) out << name << ": nothing to report\n";
  }
  // Exit code 1 means findings here, so output that could not be written becomes 2, whatever code
  // FinishOutput gave and whatever was found.
  if (FinishOutput(out, err) != kExitSuccess) return kExitCannotAnswer;
  return findings.value().empty() ? kExitNothingFound : kExitFound;
}

void AddCheckCommand(CLI::App& app, CommandRun& run) {
  CLI::App* command =
      app.add_subcommand("check", "List what the viewer would show without a word, or cannot show");
  command->footer(
      "Reports record offsets that are negative, in the header or offset table (below 360) or "
      "at or past the end, records running past the end or overlapping, actor counts below 0 "
      "or above 99 (0 is an \"Empty\" row), object slots outside -1..500 (with --objects also "
      "slots without a name); for a package, a stream that is damaged, cut short, has a wrong "
      "check value, inflates to another size than declared or is followed by extra bytes, and "
      "records 31 to 44 that are not Empty, which the viewer does not show. Exits with 0 when "
      "there is nothing to report, 1 when there is, and 2 when the file cannot be checked or "
      "the command line is wrong.");
  auto options = std::make_shared<CheckOptions>(*command);
  AddPathOption(*command, "FILE", options->file, "cut-scene table or package, - for standard input")
      ->required();
  command->add_flag("--json", options->json,
                    "print one JSON object: the file and its findings, one text each");
  command->callback([options, &run] {
    // Set before any work, so that a failure nobody foresees, such as memory running out, is not
    // mistaken for findings.
    run.failureExitCode = kExitCannotAnswer;
    // Has to wait until parsing is done, when both paths are known: one standard input cannot
    // supply the table and the object names.
    options->objects.RefuseSharedStandardInput(options->file);
    run.exitCode = RunCheck(*options, run.out, run.err);
  });
}

}  // namespace quindle::cli
