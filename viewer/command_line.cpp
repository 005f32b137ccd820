/*
 * Reads the arguments from left to right into either a file to open or an answer to print. The
 * first --help, --version or mistake ends the reading at once, so later arguments are not looked
 * at. Printing and ending the program are left to the caller, which finds the text and the exit
 * status in the answer.
 */
#include "viewer/command_line.h"

#include <system_error>
#include <utility>

#include "common/text.h"
#include "view/version_text.h"

namespace quindle {
namespace {

constexpr std::string_view kProgram = "quindle";
constexpr std::string_view kUsageHint = " (quindle --help shows the usage)";
constexpr std::string_view kOptionsEnd = "--";

constexpr std::string_view kHelp =
    "Usage: quindle [FILE]\n"
    "\n"
    "Shows a cut-scene table (cutseq.bin) or its package (cutseq.pak) in a window.\n"
    "Without FILE the open dialog asks for the file; with it, FILE is opened as if\n"
    "the dialog had chosen it: a name ending in .pak (lower case) is unpacked, and a\n"
    "name of no file is created empty.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and the licence and end\n"
    "  --         take the next argument as FILE, also where it starts with \"-\"\n";

ViewerCommandLine Answered(std::string text, bool isError, int exitStatus) {
  return ViewerCommandLine{{}, ViewerCommandLine::Answer{std::move(text), isError, exitStatus}};
}

ViewerCommandLine Refused(const std::string& reason) {
  return Answered(std::string(kProgram) + ": " + reason + std::string(kUsageHint) + "\n", true,
                  kCommandLineExitStatus);
}

// A lone "-" counts as an option too and is refused as unknown; front() needs the check for an
// empty name before it.
bool IsOption(const std::filesystem::path& argument) {
  const auto& name = argument.native();
  return !name.empty() && name.front() == '-';
}

}  // namespace

ViewerCommandLine ParseViewerCommandLine(std::span<const std::filesystem::path> arguments) {
  std::optional<std::filesystem::path> file;
  bool optionsEnded = false;
  for (const std::filesystem::path& argument : arguments) {
    if (!optionsEnded && IsOption(argument)) {
      if (argument == "--help") return Answered(std::string(kHelp), false, 0);
      if (argument == "--version") return Answered(VersionText(kProgram) + "\n", false, 0);
      // Only the first "--" gets here: a second one is taken as FILE.
      if (argument == kOptionsEnd) {
        optionsEnded = true;
        continue;
      }
      return Refused("unknown option \"" + PathText(argument) + "\"");
    }
    if (file) return Refused("one FILE at most, and \"" + PathText(argument) + "\" is a second");
    if (argument.empty()) return Refused("FILE is empty");
    std::error_code error;
    // Joins the name to the current folder without needing the file to exist: "cutseq.bin" in
    // /data becomes "/data/cutseq.bin".
    file = std::filesystem::absolute(argument, error);
    if (error) file = argument;  // no current folder to start from: the name as it is
  }
  // With no FILE, both members are empty.
  return ViewerCommandLine{file, std::nullopt};
}

}  // namespace quindle
