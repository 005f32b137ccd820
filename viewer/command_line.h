#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The viewer's command line, "quindle [FILE]", with --help and --version (view/version_text.h).
namespace quindle {

// The status after a wrong command line, the one that cutseq ends with too.
inline constexpr int kCommandLineExitStatus = 2;

// What the viewer's command line asks for.
struct ViewerCommandLine {
  // The table file to open as if the open dialog had chosen it, as a full path; none where the
  // dialog asks.
  std::optional<std::filesystem::path> file;

  // A command line that is answered without the window: the text for standard output (--help,
  // --version) or, where the command line is wrong, its one line for standard error; UTF-8,
  // ending in a line feed.
  struct Answer {
    std::string text;
    bool isError = false;
    int exitStatus = 0;
  };
  std::optional<Answer> answer;
};

// The arguments after the program's name. An argument that starts with "-" is an option
// (--help, --version, or "--", after which the next argument is the file whatever it starts
// with); the first other one is the file, made a full path from the current folder, as the
// dialog gives one. An unknown option, an empty name and a second file are refused.
ViewerCommandLine ParseViewerCommandLine(std::span<const std::filesystem::path> arguments);

}  // namespace quindle
