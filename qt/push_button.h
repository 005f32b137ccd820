#pragma once

#include <QPushButton>

namespace quindle {

// A push button that both Enter (Return or the keypad's Enter) and Space press while it has the
// keyboard focus. Qt's own button takes only Space, and Enter only where a dialog makes the
// button its default. A held Enter presses once.
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quindle
