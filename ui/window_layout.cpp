#include "ui/window_layout.h"

#include <QFontDatabase>

namespace quindle::layout {

QFont WindowFont() {
  // Once per run. Should the face not register, Qt takes the closest face it has.
  [[maybe_unused]] static const int registered =
      QFontDatabase::addApplicationFont(":/quindle/fonts/DejaVuSansCondensed.ttf");
  QFont font(kFontFamily);
  font.setPixelSize(kFontPixelSize);
  return font;
}

}  // namespace quindle::layout
