#pragma once

#include <QListWidget>
#include <functional>

namespace quindle {

// A list in which the user selects exactly one row and cannot take the selection away again:
// a Ctrl+click or Ctrl+Space on the selected row leaves it selected. While no row is selected,
// the first movement key (Up, Down, Page Up, Page Down, Home) selects the first row and End the
// last, so that the keyboard reaches every row from a fresh list. Only the program empties the
// selection, by clearing the list. A row too long for the list shows cut short, with its whole
// text as its tooltip.
//
// Its context menu, where one is given, opens at the mouse, or under the selected row for the
// Menu key and Shift+F10.
class SelectionList final : public QListWidget {
 public:
  explicit SelectionList(QWidget* parent = nullptr);

  // Whether the list shows the text of row cut short (elided), for want of room.
  bool IsCutShort(int row) const;

  // What opens the context menu, at a point of the screen.
  void SetContextMenu(std::function<void(QPoint)> open) { openMenu_ = std::move(open); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  // Where a menu opened from the keyboard shows: under the selected row, or at the list's top.
  QPoint KeyboardMenuPoint() const;

  std::function<void(QPoint)> openMenu_;
};

}  // namespace quindle
