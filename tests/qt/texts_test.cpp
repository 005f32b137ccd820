// The header message as the Qt window shows it: every byte of the header has a mark that the
// window's face draws.

#include <QTest>
#include <string>

#include "qt/dialogs.h"
#include "tests/qt/qt_suites.h"
#include "viewer/messages.h"

namespace quindle::testing {

class TextsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every byte has a mark that any face draws: the controls appear as cutseq's escapes.
  void headerMessageShowsEveryByte_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("message");
    QTest::newRow("printable") << QByteArray("CUTSEQ01") << "Cutseq.bin\nCUTSEQ01";
    QTest::newRow("zero bytes") << QByteArray(8, '\0') << "Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0";
    QTest::newRow("controls and delete")
        << QByteArray("\x01\t\n\r\x1b\x1f\x7f ", 8) << "Cutseq.bin\n\\x01\\t\\n\\r\\x1B\\x1F\\x7F ";
    QTest::newRow("backslash and quote")
        << QByteArray("a\\0\"b\\\\c", 8) << "Cutseq.bin\na\\\\0\"b\\\\\\\\c";
    QTest::newRow("Windows-1252 letters and signs")
        << QByteArray("\x80\xe9\xfc\x9f\xa0\xff<>", 8)
        << QString::fromUtf8("Cutseq.bin\n€éüŸ\u00a0ÿ<>");
    QTest::newRow("bytes without a character") << QByteArray(
                                                      "\x81\x8d\x8f\x90\x9d"
                                                      "abc",
                                                      8)
                                               << "Cutseq.bin\n\\x81\\x8D\\x8F\\x90\\x9Dabc";
  }
  void headerMessageShowsEveryByte() {
    QFETCH(QByteArray, header);
    QFETCH(QString, message);
    QCOMPARE(QStringFromText(HeaderMessage(header.toStdString())), message);
  }
};

QUINDLE_QT_SUITE(TextsTest);

}  // namespace quindle::testing
#include "texts_test.moc"
