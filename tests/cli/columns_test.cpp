// Columns of text output: padded to their widest cell, but never past the cap.

#include "cli/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quindle::cli {
namespace {

using Lines = std::vector<std::vector<std::string>>;

// Needs two passes: a column's width depends on the cells of every line, so all lines are added
// before the first is formatted.
std::vector<std::string> Print(const Lines& lines) {
  Columns columns;
  for (const auto& cells : lines) columns.Add(cells);
  std::vector<std::string> printed;
  for (const auto& cells : lines) printed.push_back(columns.Line(cells));
  return printed;
}

TEST(Columns, PadToTheWidestCellUpToTheCap) {
  // One cell exactly at the cap and one a single character over it, to test both sides of the
  // limit.
  const std::string wide(Columns::kMaxPaddedWidth, 'w');
  const std::string wider(Columns::kMaxPaddedWidth + 1, 'W');
  const std::string huge(200'000, 'h');
  struct Case {
    const char* what;
    Lines lines;
    std::vector<std::string> printed;
  };
  // Padding fills a cell to its column's width, and two spaces then separate the columns. In the
  // first case "a" gets 2 + 2 = 4 spaces, as "ddd" is 3 wide. Beside a cell at or over the cap,
  // "a" gets the cap less 1, plus 2. The escaped bytes form one two-byte UTF-8 character, which
  // counts as 1.
  const std::vector<Case> cases = {
      {"narrow columns line up",
       {{"a", "bb", "c"}, {"ddd", "e", "f"}},
       {"a    bb  c", "ddd  e   f"}},
      {"the last cell is never padded", {{"a", "b"}, {"c", "dddd"}}, {"a  b", "c  dddd"}},
      {"counted in characters, not bytes",
       {{"\xC3\xB6", "x"}, {"ab", "y"}},
       {"\xC3\xB6   x", "ab  y"}},
      {"a cell as wide as the cap pads the others to it",
       {{wide, "x"}, {"a", "y"}},
       {wide + "  x", "a" + std::string(Columns::kMaxPaddedWidth - 1 + 2, ' ') + "y"}},
      {"a wider cell lengthens only its own line",
       {{wider, "x"}, {"a", "y"}},
       {wider + "  x", "a" + std::string(Columns::kMaxPaddedWidth - 1 + 2, ' ') + "y"}},
      {"a huge cell, and narrow columns beside it",
       {{"a", huge, "x"}, {"bb", "c", "y"}},
       {"a   " + huge + "  x", "bb  c" + std::string(Columns::kMaxPaddedWidth - 1 + 2, ' ') + "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Print(c.lines), c.printed);
  }
}

}  // namespace
}  // namespace quindle::cli
