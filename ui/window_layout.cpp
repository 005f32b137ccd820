#include "ui/window_layout.h"

namespace quindle::layout {

QFont WindowFont() {
  QFont font(kFontFamily);
  font.setPixelSize(kFontPixelSize);
  return font;
}

}  // namespace quindle::layout
