/*
 * Turns a press of Enter into one click() and leaves every other key to QPushButton.
 */
#include "qt/push_button.h"

#include <QKeyEvent>

namespace quindle {

void PushButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) {
    QPushButton::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!event->isAutoRepeat()) click();
}

}  // namespace quindle
