// A program of the build: draws the program's icon from its SVG at the given sizes, as raw
// premultiplied ARGB pixels (32 bits each, in this machine's byte order), so that the window shows
// it without an SVG renderer or an image decoder at its start.
//
//   render_icon SVG OUTPUT-PREFIX SIZE...   (writes OUTPUT-PREFIX-SIZE.argb for each SIZE)

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: render_icon SVG OUTPUT-PREFIX SIZE...\n", stderr);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    const QString output = QString::fromLocal8Bit(argv[2]) + "-" + QString::number(size) + ".argb";
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QFile file(output);
    const auto length = static_cast<qint64>(image.sizeInBytes());
    if (size <= 0 || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(image.constBits()), length) != length) {
      std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(output));
      return 1;
    }
  }
  return 0;
}
