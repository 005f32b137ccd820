/*
 * Lines up text in two passes: Add widens the remembered columns, then Line pads each cell to them
 * without changing them.
 */
#include "cli/columns.h"

#include <algorithm>

#include "common/text.h"

namespace quindle::cli {

void Columns::Add(const std::vector<std::string>& cells) {
  if (widths_.size() < cells.size()) widths_.resize(cells.size(), 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    widths_[i] = std::max(widths_[i], std::min(DisplayWidth(cells[i]), kMaxPaddedWidth));
  }
}

std::string Columns::Line(const std::vector<std::string>& cells) const {
  constexpr std::size_t kGap = 2;
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    if (i + 1 == cells.size()) break;
    const std::size_t width = i < widths_.size() ? widths_[i] : 0;
    const std::size_t shown = DisplayWidth(cells[i]);
    // In a column 10 wide, a cell of 4 gets 6 + 2 blanks. A cell wider than its column gets 2, as
    // the unsigned difference would wrap around.
    line.append((width > shown ? width - shown : 0) + kGap, ' ');
  }
  return line;
}

}  // namespace quindle::cli
