#pragma once

#include <QGroupBox>

namespace quindle {

// A frame drawn the way the window's layout places its controls: an etched line all round,
// whose top runs through the middle of the caption, so that the caption sits in the border and
// everything from y = 16 down lies inside. Qt's styles draw the caption above the border
// instead, which moves the border down into the controls.
class FrameBox final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

  // Where the caption is drawn, in the frame's coordinates: at the top, indented as far as the
  // controls inside, one line of the frame's font high.
  QRect CaptionRect() const;
  // The rectangle of the border line; its top row crosses the caption's middle.
  QRect BorderRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quindle
