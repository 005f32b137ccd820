#pragma once

#include <optional>

// The selection of one of the window's lists, as the window's logic holds it, and the rules by
// which the user changes it. Each front end reports what the user did in a list and draws what
// these rules give; none of them keeps a selection of its own.
namespace quindle {

// The keys that move the selection in a list.
enum class ListKey { Up, Down, PageUp, PageDown, Home, End };

class ListSelection {
 public:
  // The program listed rowCount rows, with row selected (none: no row selected).
  void List(int rowCount, std::optional<int> selected = std::nullopt);

  std::optional<int> selected() const { return selected_; }

  // The list's selection became row: the user selected it, by a click or by the list's own
  // movement, or the program emptied the selection (none). A row that the list does not have
  // counts as none. True where a row is selected then.
  bool Select(std::optional<int> row);

  // A movement key in the list. Where no row is selected yet, the first such key selects the
  // first row, and End the last, so that the keyboard reaches every row of a fresh list (a list
  // moving on from its keyboard cursor would skip the first row, and Home or Up would select
  // nothing). Gives that row, which the front end then selects as the user's choice; none where
  // the list moves as it does by itself: a row is selected, or the list has none.
  std::optional<int> RowForKey(ListKey key) const;

  // The user tried to take the selection away (a Ctrl+click or Ctrl+Space on the selected row):
  // the user never empties a selection, only the program does. Gives the row that stays
  // selected, which the front end shows selected again; none where none was.
  std::optional<int> Deselect() const { return selected_; }

 private:
  int rowCount_ = 0;
  std::optional<int> selected_;
};

}  // namespace quindle
