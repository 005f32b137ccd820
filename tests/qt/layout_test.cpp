// The window as it is drawn: its size and frame, where each control sits, its first captions,
// the keyboard focus, and a font in which every caption shows whole.

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <memory>

#include "qt/frame_box.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

// Whether text shows whole in a rectangle of size in font.
bool Fits(const QFont& font, const QString& text, const QSize& size) {
  // The height is that of a full line in the font, not of the letters in this text, so a caption
  // without descenders needs as much room as one with them. An exact fit passes.
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(text) <= size.width() && metrics.height() <= size.height();
}

// Failure text for Fits, built from the same measurements, so the numbers printed are the ones
// that were compared.
QString Describe(const QFont& font, const QString& text, const QSize& size) {
  const QFontMetrics metrics(font);
  return QString("\"%1\" needs %2 x %3, has %4 x %5")
      .arg(text)
      .arg(metrics.horizontalAdvance(text))
      .arg(metrics.height())
      .arg(size.width())
      .arg(size.height());
}

}  // namespace

// Each test opens the window through Open, with the sample table packed or not, then looks
// controls up by object name and checks their geometry, captions, focus or drawn pixels. Open must
// run before control, which searches the fixture's window. Some tests trust the numbers asked of
// Qt; the frame and focus tests render the window or a frame to an image and examine its pixels
// instead.
class LayoutTest : public QObject {
  Q_OBJECT

 private:
  void Open(bool package) {
    fixture_ = std::make_unique<WindowFixture>();
    fixture_->AnswerWithSampleTable(package);
    QCOMPARE(fixture_->Show(), QString());
    // Until the window is active no widget of it has the application's focus, and the tests that
    // read focusWidget would find none.
    QVERIFY(QTest::qWaitForWindowActive(fixture_->window.get()));
  }

  // The search goes down through the whole tree, so controls inside the frames are found by name
  // as well. An unknown name gives null.
  QWidget* control(const QString& name) const {
    return fixture_->window->findChild<QWidget*>(name);
  }

  std::unique_ptr<WindowFixture> fixture_;

 private slots:
  void cleanup() { fixture_.reset(); }

  void windowHasAFixedClientAreaAndOnlyAClosebutton() {
    Open(false);
    QtWindow* window = fixture_->window.get();
    QCOMPARE(window->objectName(), QString("Quindle_Frm"));
    QCOMPARE(window->windowTitle(), QString("Cutseq editor"));
    // Equal size, minimum and maximum are what keep the user from resizing the window.
    QCOMPARE(window->size(), QSize(405, 420));
    QCOMPARE(window->minimumSize(), QSize(405, 420));
    QCOMPARE(window->maximumSize(), QSize(405, 420));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // This hint switches off the default title bar buttons, leaving just those that are asked for
    // by their own flags.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  }

  void controlsSitWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("container");
    // Positions count from the container's corner, not the window's: Actors at (8, 16) in Frame2,
    // which starts at (0, 224), appears at (8, 240) in the window.
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Frame1") << "Frame1"
                            << "QGroupBox"
                            << "Quindle_Frm" << QRect(0, 0, 401, 217);
    QTest::newRow("CutSceneList") << "CutSceneList"
                                  << "QListWidget"
                                  << "Frame1" << QRect(8, 16, 145, 186);
    QTest::newRow("NumItems") << "NumItems"
                              << "QLabel"
                              << "Frame1" << QRect(160, 16, 145, 17);
    QTest::newRow("NumFrames") << "NumFrames"
                               << "QLabel"
                               << "Frame1" << QRect(160, 48, 153, 17);
    QTest::newRow("SoundTrack") << "SoundTrack"
                                << "QLabel"
                                << "Frame1" << QRect(160, 80, 161, 17);
    QTest::newRow("SaveOrvane5") << "SaveOrvane5"
                                 << "QPushButton"
                                 << "Frame1" << QRect(312, 16, 73, 17);
    QTest::newRow("Frame2") << "Frame2"
                            << "QGroupBox"
                            << "Quindle_Frm" << QRect(0, 224, 401, 193);
    QTest::newRow("Actors") << "Actors"
                            << "QListWidget"
                            << "Frame2" << QRect(8, 16, 145, 173);
    QTest::newRow("NumMeshes") << "NumMeshes"
                               << "QLabel"
                               << "Frame2" << QRect(160, 24, 113, 25);
    QTest::newRow("FrameOffset") << "FrameOffset"
                                 << "QLabel"
                                 << "Frame2" << QRect(160, 48, 129, 17);
  }
  void controlsSitWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    Open(true);
    QWidget* widget = control(name);
    QVERIFY(widget != nullptr);
    // className gives the nearest class that declares Q_OBJECT. The frames are FrameBox objects
    // and still report QGroupBox, so adding Q_OBJECT to FrameBox would fail the rows Frame1 and
    // Frame2.
    QCOMPARE(QString(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget()->objectName(), container);
    QCOMPARE(widget->geometry(), geometry);
  }

  void controlsStartWithTheirCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Frame1") << "Frame1"
                            << "CutScene Information";
    QTest::newRow("NumItems") << "NumItems"
                              << "0 items";
    QTest::newRow("NumFrames") << "NumFrames"
                               << "0 frames";
    QTest::newRow("SoundTrack") << "SoundTrack"
                                << "SoundTrack 0";
    QTest::newRow("SaveOrvane5") << "SaveOrvane5"
                                 << "Save As Orvane5";
    QTest::newRow("Frame2") << "Frame2"
                            << "Frame2";
    QTest::newRow("NumMeshes") << "NumMeshes"
                               << "0 meshes";
    QTest::newRow("FrameOffset") << "FrameOffset"
                                 << "FrameOffset 0";
  }
  void controlsStartWithTheirCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Open(false);
    QWidget* widget = control(name);
    QString shown;
    // Each kind of control keeps its caption in a different property. The three classes don't
    // derive from one another, so at most one cast succeeds; a missing control leaves shown empty
    // and fails the comparison.
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) shown = box->title();
    if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
    QCOMPARE(shown, caption);
  }

  void listsTakeOneRowInTheirOrder() {
    Open(false);
    for (const char* name : {"CutSceneList", "Actors"}) {
      QListWidget* list = fixture_->list(name);
      QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
      // Without sorting, a row's index stays tied to the order in which the rows were put in.
      QVERIFY(!list->isSortingEnabled());
    }
  }

  // Of the controls, only the two lists and the button take the focus, in that order; the
  // cut-scene list has it when the window shows.
  void focusGoesFromTheCutScenesToTheActorsToTheButton() {
    Open(true);
    QtWindow* window = fixture_->window.get();
    QCOMPARE(QApplication::focusWidget(), control("CutSceneList"));
    // The key is sent to the window itself, which moves the focus on from whichever child has it.
    // The third Tab coming back to the cut-scene list proves that there are exactly three stops.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Actors"));
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("SaveOrvane5"));
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("CutSceneList"));
  }

  void withoutAPackageTheButtonIsLeftOut() {
    Open(false);
    QtWindow* window = fixture_->window.get();
    QCOMPARE(QApplication::focusWidget(), control("CutSceneList"));
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Actors"));
    // With the button out of the chain, the second Tab already wraps round to the cut-scene list.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("CutSceneList"));
  }

  void theWindowFontIsInstalled() {
    Open(false);
    // QFontInfo tells which font was really matched; QFont itself would repeat the requested
    // family even if it were not installed.
    const QFontInfo used(fixture_->window->font());
    QVERIFY2(used.family() == "DejaVu Sans Condensed", qPrintable(used.family()));
    QCOMPARE(used.pixelSize(), 9);
  }

  // Every first caption and the longest captions the selections write show whole.
  void captionsShowWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("captions");
    // The long captions use the lowest 16-bit and 32-bit signed values. Their minus sign makes
    // them one character longer than the highest ones: -32768 against 32767.
    QTest::newRow("NumItems") << "NumItems" << QStringList{"0 items", "-32768 items"};
    QTest::newRow("NumFrames") << "NumFrames" << QStringList{"0 frames", "-32768 frames"};
    QTest::newRow("SoundTrack") << "SoundTrack"
                                << QStringList{"SoundTrack 0", "SoundTrack-2147483648"};
    QTest::newRow("NumMeshes") << "NumMeshes" << QStringList{"0 meshes", "-32768"};
    QTest::newRow("FrameOffset") << "FrameOffset"
                                 << QStringList{"FrameOffset 0", " FrameOffset-2147483648"};
  }
  void captionsShowWhole() {
    QFETCH(QString, name);
    QFETCH(QStringList, captions);
    Open(false);
    auto* label = qobject_cast<QLabel*>(control(name));
    QVERIFY(label != nullptr);
    for (const QString& caption : captions) {
      // The captions are measured without being set on the label. contentsRect leaves out the
      // label's frame and margins, so only the space open to text counts.
      QVERIFY2(Fits(label->font(), caption, label->contentsRect().size()),
               qPrintable(Describe(label->font(), caption, label->contentsRect().size())));
    }
  }

  void buttonCaptionShowsWhole() {
    Open(true);
    auto* button = qobject_cast<QPushButton*>(control("SaveOrvane5"));
    // initFrom copies the widget's state, rectangle and font metrics but not its caption, so the
    // text is set by hand. The style then gives the room left inside the button's edges, which is
    // what the caption must fit, not the button's full size.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QSize room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
    QVERIFY2(Fits(button->font(), button->text(), room),
             qPrintable(Describe(button->font(), button->text(), room)));
  }

  void frameCaptionsShowWhole() {
    Open(false);
    for (const char* name : {"Frame1", "Frame2"}) {
      auto* frame = qobject_cast<QGroupBox*>(control(name));
      QStyleOptionGroupBox option;
      option.initFrom(frame);
      option.text = frame->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      // The rectangle is in the frame's own coordinates, so it can be held against 16 below, the
      // top of the highest controls in both frames.
      const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, frame);
      QVERIFY2(Fits(frame->font(), frame->title(), label.size()),
               qPrintable(Describe(frame->font(), frame->title(), label.size())));
      // The caption stays above the controls inside the frame.
      QVERIFY(label.y() + QFontMetrics(frame->font()).height() <= 16);
    }
  }

  // The caption sits in the top border line and every control lies inside the border: drawn on
  // its own, without its controls, a frame has ink only on its border and in its caption.
  void framesHoldTheirControlsInsideTheBorder() {
    Open(true);
    for (const char* name : {"Frame1", "Frame2"}) {
      // FrameBox is reached by dynamic_cast because it reports itself as QGroupBox to Qt's type
      // system, which qobject_cast relies on.
      auto* frame = dynamic_cast<FrameBox*>(control(name));
      QVERIFY(frame != nullptr);
      const QRect caption = frame->CaptionRect();
      const QRect border = frame->BorderRect();
      // The caption has to straddle the top line: it starts above the line and ends below it.
      QVERIFY(caption.top() >= 0 && caption.top() < border.top());
      QVERIFY(border.top() < caption.bottom());
      // QRect::bottom is the last row inside the rectangle, hence the added 1. Frame1 is 217 high,
      // so its border must end at row 216, and be as wide as the frame, 401.
      QCOMPARE(QSize(border.width(), border.bottom() + 1), frame->size());
      QVERIFY(Fits(frame->font(), frame->title(), caption.size()));

      for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The border is two pixels thick, so its inside starts two pixels in. In Frame2 the border
        // ends at row 192 and the inside at row 190; the Actors list ends at 16 + 173 - 1 = 188,
        // two rows clear.
        QVERIFY2(border.adjusted(2, 2, -2, -2).contains(child->geometry()),
                 qPrintable(child->objectName()));
        QVERIFY2(!child->geometry().intersects(caption), qPrintable(child->objectName()));
      }

      QImage image(frame->size(), QImage::Format_ARGB32);
      // On a transparent ground, a pixel whose alpha is no longer 0 must have been painted by the
      // frame.
      image.fill(Qt::transparent);
      // The empty flags matter: by default render also draws the window background and the
      // children, and either would put ink inside the frame.
      frame->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      const auto inked = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) != 0; };
      int inkInCaption = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const bool onBorder = y == border.top() || y == border.top() + 1 ||
                                y >= border.bottom() - 1 || x <= 1 || x >= border.right() - 1;
          // The caption is tested first because it crosses the top line. The x conditions of
          // onBorder also hold above that line, so y < border.top() is needed to keep the strip
          // there blank: pixel (0, 0) counts as onBorder yet must carry no ink unless the caption
          // covers it.
          if (caption.contains(x, y)) {
            inkInCaption += inked(x, y) ? 1 : 0;
          } else if (!onBorder || y < border.top()) {
            QVERIFY2(!inked(x, y),
                     qPrintable(QString("%1: ink at %2, %3").arg(name).arg(x).arg(y)));
          }
        }
      }
      // The scan never objects to blank caption pixels, so a caption that was not drawn at all is
      // caught only here.
      QVERIFY(inkInCaption > 0);
      // The top line runs on both sides of the caption, and down both sides.
      for (const QPoint& point :
           {QPoint(1, border.top()), QPoint(caption.right() + 1, border.top()),
            QPoint(border.right() - 1, border.top()), QPoint(0, border.center().y()),
            QPoint(border.right(), border.center().y()),
            QPoint(border.center().x(), border.bottom())}) {
        QVERIFY2(
            inked(point.x(), point.y()),
            qPrintable(QString("%1: no border at %2, %3").arg(name).arg(point.x()).arg(point.y())));
      }
    }
  }

  void rowsShowWhole() {
    Open(false);
    QListWidget* list = fixture_->list("CutSceneList");
    // The viewport's width leaves out the list's frame and any scroll bar beside the rows. The
    // height is taken from row 0, so the list must hold at least one row.
    const QSize room(list->viewport()->width(), list->visualItemRect(list->item(0)).height());
    for (const QString& row : {QString("CutScene 44"), QString("Empty")}) {
      QVERIFY2(Fits(list->font(), row, room), qPrintable(Describe(list->font(), row, room)));
    }
  }

  // The control with the keyboard focus is framed where the others are not: the ring of pixels
  // just around it changes, nearly all of it, when the focus comes to it.
  void theFocusedControlIsFramed() {
    Open(true);
    QtWindow* window = fixture_->window.get();
    const QStringList takers{"CutSceneList", "Actors", "SaveOrvane5"};
    // Moves the focus, lets the pending events run so that the controls repaint, then takes the
    // picture. Both pictures of a pair come from the same window, so they differ by where the
    // focus is.
    const auto shotWithFocusOn = [&](const QString& name) {
      control(name)->setFocus();
      QApplication::processEvents();
      return window->grab().toImage();
    };
    for (const QString& name : takers) {
      // The first picture needs the focus elsewhere: the cut-scene list is paired with Actors, the
      // other two with the cut-scene list.
      const QString other = name == "CutSceneList" ? "Actors" : "CutSceneList";
      const QImage unfocused = shotWithFocusOn(other);
      const QImage focused = shotWithFocusOn(name);
      QCOMPARE(QApplication::focusWidget(), control(name));
      // The controls are children of the frames, so their corners are converted to window
      // coordinates to match the picture.
      const QRect inner(control(name)->mapTo(window, QPoint(0, 0)), control(name)->size());
      const QRect outer = inner.adjusted(-2, -2, 2, 2);
      int ring = 0;
      int changed = 0;
      for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
          // The control's own pixels are left out, since its content may change with the focus
          // too; only the two-pixel ring around it counts.
          if (inner.contains(x, y)) continue;
          ++ring;
          changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        }
      }
      // At least nine tenths must change, compared in whole numbers. The 73 x 17 button has a ring
      // of 77 x 21 - 73 x 17 = 376 pixels, so 339 changed pixels pass and 338 don't.
      QVERIFY2(
          changed * 10 >= ring * 9,
          qPrintable(
              QString("%1: %2 of %3 pixels around it change").arg(name).arg(changed).arg(ring)));
    }
  }

  // The title bar's icon is the program's own (app/quindle.svg): a dark panel with a light list
  // on its left, on a clear ground.
  void windowHasTheProgramsIcon() {
    Open(false);
    const QIcon icon = fixture_->window->windowIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32, 48, 128}) {
      QVERIFY(icon.availableSizes().contains(QSize(size, size)));
      // The ratio 1.0 asks for real pixels, so a high-resolution screen can't make the picture
      // larger than the size named.
      QCOMPARE(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
    }
    // The points below are positions in a 64 x 64 picture, a size that is not among those checked
    // above. Another size here would need other coordinates.
    const QImage image = icon.pixmap(QSize(64, 64), 1.0).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);                         // outside the panel
    QCOMPARE(image.pixelColor(6, 30).name(), QString("#2f3b4c"));   // the panel
    QCOMPARE(image.pixelColor(20, 14).name(), QString("#e9edf2"));  // the list
    QCOMPARE(image.pixelColor(20, 18).name(), QString("#4a7fc1"));  // its selected row
  }
};

QUINDLE_QT_SUITE(LayoutTest);

}  // namespace quindle::testing
#include "layout_test.moc"
