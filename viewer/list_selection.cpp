/*
 * Holds one list's row count and selected row; List takes its row unchecked, while Select turns a
 * row outside the count into none.
 */
#include "viewer/list_selection.h"

namespace quindle {

void ListSelection::List(int rowCount, std::optional<int> selected) {
  rowCount_ = rowCount;
  selected_ = selected;
}

bool ListSelection::Select(std::optional<int> row) {
  const bool listed = row && *row >= 0 && *row < rowCount_;
  selected_ = listed ? row : std::nullopt;
  return listed;
}

std::optional<int> ListSelection::RowForKey(ListKey key) const {
  if (selected_ || rowCount_ == 0) return std::nullopt;
  // With 5 rows, End gives 4 and the other keys give 0.
  return key == ListKey::End ? rowCount_ - 1 : 0;
}

}  // namespace quindle
