/*
 * Builds an icon from raw square images in the program's resources, leaving out files whose length
 * does not fit their name.
 */
#include "qt/window_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>
#include <QStringList>

namespace quindle {

QIcon WindowIcon() {
  // Every size that the build drew, "quindle-SIZE.argb", taken as the pixels they are.
  const QDir drawn(QStringLiteral(":/quindle/icons"));
  QIcon icon;
  for (const QString& file : drawn.entryList(QDir::Files)) {
    const int size = QFileInfo(file).completeBaseName().section('-', -1).toInt();
    const QResource pixels(drawn.filePath(file));
    // For "quindle-48.argb" size is 48, so 48 * 48 * 4 = 9216 bytes are required; with fewer,
    // QImage would read past the data.
    if (size <= 0 || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64{size} * size * 4) {
      continue;
    }
    const QImage image(pixels.data(), size, size, QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace quindle
