#include "viewer/list_selection.h"

namespace quindle {

void ListSelection::List(int rowCount, std::optional<int> selected) {
  rowCount_ = rowCount;
  selected_ = selected;
}

bool ListSelection::Select(int row) {
  if (row < 0 || row >= rowCount_) return false;
  selected_ = row;
  return true;
}

std::optional<int> ListSelection::RowForKey(ListKey key) const {
  if (selected_ || rowCount_ == 0) return std::nullopt;
  return key == ListKey::End ? rowCount_ - 1 : 0;
}

}  // namespace quindle
