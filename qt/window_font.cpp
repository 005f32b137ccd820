#include "qt/window_font.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>

namespace quindle {

QFont WindowFont() {
  // Once per run, from the bytes in the program's image as they are (the resource is stored
  // uncompressed), so that the face costs no copy. Should it not register, Qt takes the closest
  // face it has.
  [[maybe_unused]] static const int registered = [] {
    const QResource face(":/quindle/fonts/DejaVuSansCondensed.ttf");
    if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression) return -1;
    return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(face.data()), static_cast<qsizetype>(face.size())));
  }();
  QFont font(kFontFamily);
  font.setPixelSize(kFontPixelSize);
  return font;
}

}  // namespace quindle
