#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quindle::cli {

// Lines of cells whose columns line up in text output: every cell but a line's last is padded
// to the widest cell of its column, with two blanks between columns. A column is padded to at
// most kMaxPaddedWidth characters, so that one long text lengthens only its own line: a cell
// wider than that is followed by the two blanks alone.
class Columns {
 public:
  static constexpr std::size_t kMaxPaddedWidth = 40;

  // Takes a line's cells into account for the widths; add every line before printing any.
  void Add(const std::vector<std::string>& cells);
  std::string Line(const std::vector<std::string>& cells) const;

 private:
  std::vector<std::size_t> widths_;
};

}  // namespace quindle::cli
