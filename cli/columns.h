#pragma once

#include <string>
#include <vector>

namespace quindle::cli {

// Lines of cells whose columns line up in text output: every cell but a line's last is padded
// to the widest cell of its column, with two blanks between columns.
class Columns {
 public:
  // Takes a line's cells into account for the widths; add every line before printing any.
  void Add(const std::vector<std::string>& cells);
  std::string Line(const std::vector<std::string>& cells) const;

 private:
  std::vector<std::size_t> widths_;
};

}  // namespace quindle::cli
