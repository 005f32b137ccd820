#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

// The tool's help, as CLI11 lays it out, wrapped to fit a terminal of 80 columns.
namespace quindle::cli {

inline constexpr std::size_t kHelpWidth = 80;

// help with every line longer than width broken at blanks. A line of an option or a command
// goes on at the column of its description, other indented lines at their own indent, and the
// paragraphs of description and footer at the margin. A word longer than a line stays whole.
std::string WrapHelp(std::string_view help, std::size_t width = kHelpWidth);

// CLI11's help, wrapped; a command made after it is set takes it over from its parent.
class WrappingFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
};

}  // namespace quindle::cli
