#pragma once

#include <QListWidget>
#include <functional>
#include <optional>

#include "viewer/list_selection.h"

namespace quindle {

// A list in which the user selects one row. What a movement key and an attempt to take the
// selection away do is the window's logic's rule (ListSelection): the list asks it first about
// each movement key, selecting the row that it names instead of moving by itself, and hands it a
// Ctrl+click or Ctrl+Space on the selected row, which Qt would take as a deselection, instead of
// deselecting the row itself. A row too long for the list shows cut short, with its whole text as
// its tooltip.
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

  // The logic's rules: rowForKey gives the row that a movement key selects, or none where the
  // list moves by itself; deselect takes the user's attempt to deselect the selected row.
  void SetSelectionRules(std::function<std::optional<int>(ListKey)> rowForKey,
                         std::function<void()> deselect) {
    rowForKey_ = std::move(rowForKey);
    deselect_ = std::move(deselect);
  }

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
  std::function<std::optional<int>(ListKey)> rowForKey_;
  std::function<void()> deselect_;
};

}  // namespace quindle
