#include "ui/selection_list.h"

#include <QKeyEvent>

namespace quindle {
namespace {

bool IsMovementKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

SelectionList::SelectionList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void SelectionList::keyPressEvent(QKeyEvent* event) {
  // Qt moves on from the row that has the keyboard cursor even when it is not selected, so the
  // first Down would skip row 0 and Home or Up would select nothing at all.
  if (selectedItems().isEmpty() && count() > 0 && IsMovementKey(event->key())) {
    setCurrentRow(event->key() == Qt::Key_End ? count() - 1 : 0,
                  QItemSelectionModel::ClearAndSelect);
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags SelectionList::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // Qt deselects the selected row on Ctrl+click and Ctrl+Space.
  if (command.testFlag(QItemSelectionModel::Deselect)) return QItemSelectionModel::NoUpdate;
  return command;
}

}  // namespace quindle
