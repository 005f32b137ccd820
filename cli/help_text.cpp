#include "cli/help_text.h"

#include <vector>

#include "common/text.h"

namespace quindle::cli {
namespace {

constexpr char kBlank = ' ';

// The column at which a line's continuation goes on: where the description of an option or a
// command starts ("  --json   print one JSON object"), else the line's own indent.
std::size_t ContinuationIndent(std::string_view line) {
  const std::size_t indent = line.find_first_not_of(kBlank);
  if (indent == std::string_view::npos || indent == 0) return 0;
  const std::size_t gap = line.find("  ", indent);
  if (gap == std::string_view::npos) return indent;
  const std::size_t description = line.find_first_not_of(kBlank, gap);
  return description == std::string_view::npos ? indent : description;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = text.find_first_not_of(kBlank); at != std::string_view::npos;) {
    const std::size_t end = text.find(kBlank, at);
    words.push_back(text.substr(at, end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(kBlank, end);
  }
  return words;
}

void AppendWrapped(std::string& out, std::string_view line, std::size_t width) {
  if (DisplayWidth(line) <= width) {
    out.append(line);
    return;
  }
  const std::size_t indent = ContinuationIndent(line);
  // The part before the indent (an option's name) stays as it is on the first line.
  std::string current(line.substr(0, indent));
  std::size_t currentWidth = DisplayWidth(current);
  bool wordOnLine = false;
  for (const std::string_view word : Words(line.substr(indent))) {
    const std::size_t wordWidth = DisplayWidth(word);
    if (wordOnLine && currentWidth + 1 + wordWidth > width) {
      out += current + '\n';
      current.assign(indent, kBlank);
      currentWidth = indent;
      wordOnLine = false;
    }
    if (wordOnLine) {
      current += kBlank;
      ++currentWidth;
    }
    current.append(word);
    currentWidth += wordWidth;
    wordOnLine = true;
  }
  out += current;
}

}  // namespace

std::string WrapHelp(std::string_view help, std::size_t width) {
  std::string out;
  out.reserve(help.size());
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    AppendWrapped(out, help.substr(start, end - start), width);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string WrappingFormatter::make_help(const CLI::App* app, std::string name,
                                         CLI::AppFormatMode mode) const {
  return WrapHelp(CLI::Formatter::make_help(app, std::move(name), mode));
}

}  // namespace quindle::cli
