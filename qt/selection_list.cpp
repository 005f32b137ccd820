#include "qt/selection_list.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <algorithm>

namespace quindle {
namespace {

std::optional<ListKey> ListKeyOf(int key) {
  switch (key) {
    case Qt::Key_Up:
      return ListKey::Up;
    case Qt::Key_Down:
      return ListKey::Down;
    case Qt::Key_PageUp:
      return ListKey::PageUp;
    case Qt::Key_PageDown:
      return ListKey::PageDown;
    case Qt::Key_Home:
      return ListKey::Home;
    case Qt::Key_End:
      return ListKey::End;
    default:
      return std::nullopt;
  }
}

}  // namespace

SelectionList::SelectionList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void SelectionList::keyPressEvent(QKeyEvent* event) {
  // Shift+F10 opens the context menu as the Menu key does, which Qt does not do for it itself.
  if (openMenu_ && event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    event->accept();
    openMenu_(KeyboardMenuPoint());
    return;
  }
  // Selected so, the row reaches the logic as any selection by the user does.
  if (const std::optional<ListKey> key = ListKeyOf(event->key()); key && rowForKey_) {
    if (const std::optional<int> row = rowForKey_(*key)) {
      setCurrentRow(*row, QItemSelectionModel::ClearAndSelect);
      event->accept();
      return;
    }
  }
  QListWidget::keyPressEvent(event);
}

void SelectionList::contextMenuEvent(QContextMenuEvent* event) {
  if (!openMenu_) {
    QListWidget::contextMenuEvent(event);
    return;
  }
  event->accept();
  openMenu_(event->reason() == QContextMenuEvent::Keyboard ? KeyboardMenuPoint()
                                                           : event->globalPos());
}

QPoint SelectionList::KeyboardMenuPoint() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  const QRect row = selected.isEmpty() ? QRect() : visualItemRect(selected.constFirst());
  return viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
}

bool SelectionList::IsCutShort(int row) const {
  const QListWidgetItem* entry = item(row);
  if (entry == nullptr) return false;
  // Where the row's text is drawn, as the style lays out an item: the row's rectangle less the
  // icon's and the check's room, less the margins that the style keeps on both sides of a text.
  QStyleOptionViewItem option;
  option.initFrom(this);
  option.font = font();
  option.text = entry->text();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.rect = visualItemRect(entry);
  const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int room = std::min(textRect.right(), viewport()->rect().right()) - textRect.left() + 1;
  return QFontMetrics(font()).horizontalAdvance(entry->text()) > room - margins;
}

bool SelectionList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && IsCutShort(index.row())) {
    QToolTip::showText(help->globalPos(), item(index.row())->text(), viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

QItemSelectionModel::SelectionFlags SelectionList::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // Qt deselects the selected row on Ctrl+click and Ctrl+Space; the logic shows what stays
  // selected instead.
  if (command.testFlag(QItemSelectionModel::Deselect) && deselect_) {
    deselect_();
    return QItemSelectionModel::NoUpdate;
  }
  return command;
}

}  // namespace quindle
