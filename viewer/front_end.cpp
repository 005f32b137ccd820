/*
 * Splits a dialog's filter text at '|' into descriptions and pattern lists by turns, and each
 * pattern list at ';'.
 */
#include "viewer/front_end.h"

namespace quindle {
namespace {

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // For the last part end is npos, and substr cuts the too large count to the rest of the text.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FilterEntry> ParseFilterList(std::string_view filter) {
  const std::vector<std::string> fields = SplitAt(filter, '|');
  std::vector<FilterEntry> entries;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    entries.push_back(FilterEntry{fields[i], SplitAt(fields[i + 1], ';')});
  }
  return entries;
}

}  // namespace quindle
