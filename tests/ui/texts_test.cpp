// The texts that the window makes for its dialogs: the header message and the filter lists.

#include <QTest>
#include <string>

#include "ui/dialogs.h"
#include "ui/window_texts.h"

namespace quindle::testing {

// QTEST_MAIN runs the private slots as tests; the slot ending in _data supplies the rows for the
// one named like it.
class TextsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every byte has a mark that any face draws: the controls appear as cutseq's escapes.
  void headerMessageShowsEveryByte_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("message");
    QTest::newRow("printable") << QByteArray("CUTSEQ01") << "Cutseq.bin\nCUTSEQ01";
    // Built from a count, because a plain literal would end at its first zero byte.
    QTest::newRow("zero bytes") << QByteArray(8, '\0') << "Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0";
    QTest::newRow("controls and delete")
        << QByteArray("\x01\t\n\r\x1b\x1f\x7f ", 8) << "Cutseq.bin\n\\x01\\t\\n\\r\\x1B\\x1F\\x7F ";
    // Each backslash is doubled, so a backslash followed by the digit 0 can't be mistaken for the
    // escape of a zero byte. The quote stays as it is.
    QTest::newRow("backslash and quote")
        << QByteArray("a\\0\"b\\\\c", 8) << "Cutseq.bin\na\\\\0\"b\\\\\\\\c";
    QTest::newRow("Windows-1252 letters and signs")
        << QByteArray("\x80\xe9\xfc\x9f\xa0\xff<>", 8)
        << QString::fromUtf8("Cutseq.bin\n€éüŸ\u00a0ÿ<>");
    // The literal is split before "abc" because those letters are hex digits and would be read as
    // part of \x9d. Windows-1252 assigns no character to these five bytes, so they are escaped
    // like controls.
    QTest::newRow("bytes without a character") << QByteArray(
                                                      "\x81\x8d\x8f\x90\x9d"
                                                      "abc",
                                                      8)
                                               << "Cutseq.bin\n\\x81\\x8D\\x8F\\x90\\x9Dabc";
  }
  void headerMessageShowsEveryByte() {
    QFETCH(QByteArray, header);
    QFETCH(QString, message);
    QCOMPARE(HeaderMessageText(header.toStdString()), message);
  }

  void filterListsSplitIntoDescriptionsAndPatterns() {
    const auto table =
        ParseFilterList("Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin");
    QCOMPARE(table.size(), 2u);
    QCOMPARE(QString::fromStdString(table[0].description), QString("Orvane4 CutScene Data"));
    QCOMPARE(table[0].patterns, std::vector<std::string>{"cutseq.pak"});
    QCOMPARE(QString::fromStdString(table[1].description), QString("Orvane5 CutScene Data"));
    QCOMPARE(table[1].patterns, std::vector<std::string>{"cutseq.bin"});

    // Semicolons separate the patterns of one entry, while bars separate descriptions from
    // patterns.
    const auto several = ParseFilterList("Tables|cutseq.bin;*.tbl");
    QCOMPARE(several.size(), 1u);
    QCOMPARE(several[0].patterns, (std::vector<std::string>{"cutseq.bin", "*.tbl"}));

    QVERIFY(ParseFilterList("").empty());
    // Three pieces make one pair; the last description has no patterns and is dropped.
    QCOMPARE(ParseFilterList("Tables|cutseq.bin|Dangling").size(), 1u);
  }
};

}  // namespace quindle::testing

QTEST_MAIN(quindle::testing::TextsTest)
#include "texts_test.moc"
