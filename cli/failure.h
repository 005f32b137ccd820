#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "common/io.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/pak.h"
#include "objectid/objectid.h"

// How the tool ends and what it says when something fails.
namespace quindle::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file cannot be read or written
inline constexpr int kExitUsage = 2;    // the command line is wrong
// The commands that answer a question (check: are there problems? diff: do the tables differ?)
// end as grep and diff do: nothing found, something found, or the files could not be read. There
// 1 says that something was found, not that something failed.
inline constexpr int kExitNothingFound = kExitSuccess;
inline constexpr int kExitFound = 1;
inline constexpr int kExitCannotAnswer = kExitUsage;

// An output that names the input being read: the tool never changes its inputs.
struct OutputIsInput {
  std::filesystem::path path;       // "-": standard output, which is a file of the input's
  std::string inputRole = "input";  // what the input is to the command, e.g. "document"
  std::filesystem::path input;      // as given, "-" for standard input
};

// A cut-scene file that gives no table names it as ReportedInputPath does ("standard input").
using ToolFailure =
    std::variant<IoFailure, PakFailure, CutSceneFileFailure, ObjectIdFailure, OutputIsInput>;

std::string DescribeToolFailure(const ToolFailure& failure);

// The tool's one way of reporting: "cutseq: " and the message as one line on err.
void ReportError(std::ostream& err, std::string_view message);
void ReportFailure(std::ostream& err, const ToolFailure& failure);
// Something the command went on from, as one line: "cutseq: warning: " and the message.
void ReportWarning(std::ostream& err, std::string_view message);
// A wrong command line, with the command whose --help shows the usage ("cutseq list").
void ReportUsageError(std::ostream& err, std::string_view message, std::string_view command);

// Flushes out; a failed write is reported on err and gives kExitFailure.
int FinishOutput(std::ostream& out, std::ostream& err);

}  // namespace quindle::cli
