#include "qt/frame_box.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>

namespace quindle {
namespace {

constexpr int kCaptionIndent = 8;   // as far in as the controls' left edges
constexpr int kCaptionPadding = 2;  // blank room between the border line and the caption

}  // namespace

QRect FrameBox::CaptionRect() const {
  const QFontMetrics metrics = fontMetrics();
  return QRect(kCaptionIndent - kCaptionPadding, 0,
               metrics.horizontalAdvance(title()) + 2 * kCaptionPadding, metrics.height());
}

QRect FrameBox::BorderRect() const {
  const int top = CaptionRect().center().y();
  return QRect(0, top, width(), height() - top);
}

void FrameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption = CaptionRect();
  painter.save();
  painter.setClipRegion(QRegion(rect()).subtracted(caption));
  qDrawShadeRect(&painter, BorderRect(), palette(), /*sunken=*/true, /*lineWidth=*/1);
  painter.restore();
  style()->drawItemText(&painter, caption.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, palette(),
                        isEnabled(), title(), QPalette::WindowText);
}

}  // namespace quindle
