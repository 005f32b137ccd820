// The window's face is the one built into the program: run where fontconfig knows no face at
// all, the window still draws in DejaVu Sans Condensed and its captions keep their widths.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

#include "tests/qt/qt_suites.h"
#include "tests/qt/window_fixture.h"

namespace quindle::testing {

class FontTest : public QObject {
  Q_OBJECT

 private slots:
  void windowUsesTheBuiltInFace() {
    // The environment has no such face of its own before the window registers its face.
    QVERIFY2(!QFontDatabase::families().contains("DejaVu Sans Condensed"),
             qPrintable(QFontDatabase::families().join(", ")));

    WindowFixture fixture;
    fixture.AnswerWithSampleTable(true);
    QCOMPARE(fixture.Show(), QString());

    const auto* button = fixture.window->findChild<QPushButton*>("SaveOrvane5");
    const QFontInfo used(button->font());
    QCOMPARE(used.family(), QString("DejaVu Sans Condensed"));
    QCOMPARE(used.pixelSize(), 9);
    const QRawFont face = QRawFont::fromFont(button->font());
    QVERIFY(face.isValid());
    QCOMPARE(face.familyName(), QString("DejaVu Sans Condensed"));
    QVERIFY(!used.bold() && !used.italic());
    // The caption fits its 73-pixel button in this face, as the layout expects.
    QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) < 73);
  }
};

QUINDLE_QT_SUITE(FontTest);

}  // namespace quindle::testing
#include "font_test.moc"
