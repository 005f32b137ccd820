// The window with Qt's real file dialog and message boxes, answered as a user answers them:
// the dialogs are found when they show, names are typed into the dialog's name field, and OK
// is pressed on the message boxes.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "cutscene/pak.h"
#include "qt/edit_form_dialog.h"
#include "settings/store/file_registry.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/real_dialogs.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/table_builder.h"
#include "viewer/scratch_file.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// The names that the dialog lists in its current folder, sorted.
QStringList ListedNames(QFileDialog* dialog) {
  auto* view = dialog->findChild<QListView*>("listView");
  QStringList names;
  if (view == nullptr) return names;
  const QAbstractItemModel* model = view->model();
  const QModelIndex folder = view->rootIndex();
  for (int row = 0; row < model->rowCount(folder); ++row) {
    names << model->index(row, 0, folder).data().toString();
  }
  names.sort();
  return names;
}

// The texts that the dialog's detail view shows cut or out of sight, one line each: a cell's
// text needs its width in the view's font, the cell's margins and, for names, the icon. Names
// (column 0) are left out where fromColumn is 1.
QStringList CutCells(QFileDialog* dialog, int fromColumn = 0) {
  auto* view = dialog->findChild<QTreeView*>("treeView");
  if (view == nullptr || !view->isVisible()) return {"no detail view"};
  const QAbstractItemModel* model = view->model();
  const QFontMetrics metrics(view->font());
  const int margins =
      2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  const int icon = view->iconSize().width() + margins / 2;
  QStringList cut;
  const QModelIndex folder = view->rootIndex();
  for (int row = 0; row < model->rowCount(folder); ++row) {
    for (int column = fromColumn; column < model->columnCount(folder); ++column) {
      const QModelIndex index = model->index(row, column, folder);
      const QString text = index.data().toString();
      const QRect cell = view->visualRect(index);
      const int needed = metrics.horizontalAdvance(text) + margins + (column == 0 ? icon : 0);
      if (cell.width() < needed || cell.right() >= view->viewport()->width()) {
        cut << QString("\"%1\" needs %2, has %3 at %4 in %5")
                   .arg(text)
                   .arg(needed)
                   .arg(cell.width())
                   .arg(cell.x())
                   .arg(view->viewport()->width());
      }
    }
  }
  if (model->rowCount(folder) == 0) cut << "no rows yet";
  return cut;
}

QStringList FilterChoices(QFileDialog* dialog) {
  auto* choices = dialog->findChild<QComboBox*>("fileTypeCombo");
  QStringList texts;
  for (int row = 0; choices != nullptr && row < choices->count(); ++row) {
    texts << choices->itemText(row);
  }
  return texts;
}

// What the tests check on a message box: modal, one OK button, no icon, and wide enough for a
// title bar to show its title whole.
void CheckPlainBox(QMessageBox* box, const QString& title) {
  QCOMPARE(box->windowTitle(), title);
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int titleText = QFontMetrics(bold).horizontalAdvance(title);
  QVERIFY(TitleBarWidth(title) >= titleText + 3 * 32);
  QVERIFY2(box->width() >= TitleBarWidth(title),
           qPrintable(QString("%1 pixels wide for \"%2\"").arg(box->width()).arg(title)));
  QCOMPARE(box->icon(), QMessageBox::NoIcon);
  QCOMPARE(box->buttons().size(), 1);
  QVERIFY(box->button(QMessageBox::Ok) != nullptr);
  QVERIFY(box->isModal());
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private:
  // A window over the real dialogs, a store file and folders of its own, working in the data
  // folder as its current folder.
  struct RealWindow {
    RealWindow()
        : store(storeFolder / "quindle" / "registry.reg"),
          window(dialog, messages),
          logic(store, window, program.path()),
          inData(data.path()) {
      window.SendEventsTo(logic);
    }

    TempDir storeFolder;
    TempDir program;
    TempDir data;
    FileRegistry store;
    QtStandardFileDialog dialog;
    QtStandardMessageBoxes messages;
    QtWindow window;
    Quindle_Frm logic;
    CurrentFolder inData;
  };

  void UseSampleObjectIds(RealWindow& real) {
    const fs::path file = real.data / kObjectIdFileName;
    WriteFileBytes(file, SampleObjectIdFile());
    QCOMPARE(StoreObjectIdFilePath(real.store, file.string()), ERROR_SUCCESS);
  }

  RunScopedQtSettings qtSettings_;  // as the program has at its start

  static void Finish(const DialogScript& script) {
    QVERIFY2(script.done(), "a dialog that the test expected did not show");
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join(", ")));
  }

 private slots:
  // As the program does at its start.
  void initTestCase() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(qtSettings_.isValid());
  }

  void packageOpenedAndExported() {
    RealWindow real;
    UseSampleObjectIds(real);
    const Bytes table = SampleTable();
    const Bytes package = testing::PackageOf(table, 9);
    for (const char* name : {"cutseq.pak", "CutSeq.PAK"}) {
      WriteFileBytes(real.data / name, package);
    }
    for (const char* name : {"cutseq.bin", "other.pak", "cutseq.pak.old", "notes.txt"}) {
      WriteFileBytes(real.data / name, "x");
    }
    fs::create_directory(real.data / "folder");

    DialogScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      QCOMPARE(FilterChoices(dialog),
               (QStringList{"Orvane4 CutScene Data", "Orvane5 CutScene Data"}));
      // The first dialog of the program starts in the current folder. (Later ones start where
      // the last accepted one ended, which is why this is checked in the first test.)
      QCOMPARE(QDir(dialog->directory()).canonicalPath(), Q(fs::canonical(real.data.path())));
      const QStringList packages{"CutSeq.PAK", "cutseq.pak", "folder"};
      QVERIFY2(QTest::qWaitFor([&] { return ListedNames(dialog) == packages; }),
               qPrintable(ListedNames(dialog).join(", ")));
      QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Down);
      const QStringList tables{"cutseq.bin", "folder"};
      QVERIFY2(QTest::qWaitFor([&] { return ListedNames(dialog) == tables; }),
               qPrintable(ListedNames(dialog).join(", ")));
      QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Up);
      TypeNameAndAccept(dialog, "cutseq.pak");
    });
    script.Then<QMessageBox>([](QMessageBox* box) {
      CheckPlainBox(box, "Quindle");
      QCOMPARE(box->text(), QString("Cutseq.bin\n\\0\\0Q<b>\\x81\\n"));
      QCOMPARE(box->textFormat(), Qt::PlainText);
      PressOk(box);
    });

    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Shown);
    Finish(script);
    QCOMPARE(real.logic.gameVersion(), 4);
    QCOMPARE(real.window.findChild<QListWidget*>("CutSceneList")->count(), 30);
    const QByteArray unpacked = AsByteArray(table);
    QCOMPARE(FileContent(real.program / kScratchFileName), unpacked);
    QVERIFY(QTest::qWaitForWindowExposed(&real.window));

    // Export under a name without extension, typed into the same dialog.
    auto* button = real.window.findChild<QPushButton*>("SaveOrvane5");
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
      QCOMPARE(FilterChoices(dialog), QStringList{"Orvane5 Cutscenes"});
      QCOMPARE(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QString());
      TypeNameAndAccept(dialog, Q(real.data / "exported"));
    });
    QTest::mouseClick(button, Qt::LeftButton);
    Finish(script);
    QCOMPARE(FileContent(real.data / "exported"), unpacked);

    // An export into a missing folder: the message names the file; the window goes on.
    const fs::path missing = real.data / "missing" / "cutseq.bin";
    script.Then<QFileDialog>([&](QFileDialog* dialog) { TypeNameAndAccept(dialog, Q(missing)); });
    script.Then<QMessageBox>([&](QMessageBox* box) {
      CheckPlainBox(box, "Quindle");
      QVERIFY2(box->text().contains(Q(missing)), qPrintable(box->text()));
      PressOk(box);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    Finish(script);
    QVERIFY(!fs::exists(real.data / "missing"));
    QVERIFY(real.window.isVisible());
  }

  // Names, sizes, types and dates show whole, for both filters.
  void fileDialogShowsItsColumnsWhole() {
    RealWindow real;
    UseSampleObjectIds(real);
    WriteFileBytes(real.data / "cutseq.pak", testing::PackageOf(SampleTable(), 9));
    WriteFileBytes(real.data / "cutseq.bin", SampleTable());
    fs::create_directory(real.data / "folder");
    DialogScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
      // Earlier tests leave the dialog's folder elsewhere.
      dialog->setDirectory(Q(real.data.path()));
      for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        QVERIFY2(QTest::qWaitFor([&] { return CutCells(dialog).isEmpty(); }),
                 qPrintable(CutCells(dialog).join("\n")));
        QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), key);
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Cancelled);
    Finish(script);
  }

  // In a folder of many rows, beside the scroll bar, every column shows whole; where a name is
  // too long for most of the screen, the dialog grows no wider than that, stays on the screen,
  // and only the name gives way. (This suite's screen is 1600 x 1000.)
  void fileDialogKeepsEveryColumnButNameWhole_data() {
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("namesWhole");
    QTest::newRow("40 folders, one name of 45 characters") << 39 << 45 << true;
    QTest::newRow("a name of 240 characters") << 0 << 240 << false;
  }
  void fileDialogKeepsEveryColumnButNameWhole() {
    QFETCH(int, folders);
    QFETCH(int, nameLength);
    QFETCH(bool, namesWhole);
    RealWindow real;
    UseSampleObjectIds(real);
    WriteFileBytes(real.data / "cutseq.pak", testing::PackageOf(SampleTable(), 9));
    for (int folder = 1; folder <= folders; ++folder) {
      fs::create_directory(real.data / ("folder " + std::to_string(folder)));
    }
    fs::create_directory(real.data / std::string(static_cast<std::size_t>(nameLength), 'b'));
    DialogScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(Q(real.data.path()));
      const QRect screen = dialog->screen()->availableGeometry();
      QVERIFY2(screen.width() >= 1600, "the suite's screen is set up by ctest (tests/qt)");
      QVERIFY2(QTest::qWaitFor([&] { return CutCells(dialog, namesWhole ? 0 : 1).isEmpty(); }),
               qPrintable(CutCells(dialog, namesWhole ? 0 : 1).join("\n")));
      if (!namesWhole) QVERIFY(!CutCells(dialog).isEmpty());
      auto* view = dialog->findChild<QTreeView*>("treeView");
      QVERIFY(!view->horizontalScrollBar()->isVisible());
      QVERIFY2(dialog->width() <= screen.width() * 8 / 10,
               qPrintable(QString("%1 of %2").arg(dialog->width()).arg(screen.width())));
      QVERIFY(screen.contains(dialog->frameGeometry()));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Cancelled);
    Finish(script);
  }

  void cancelledDialogEndsTheStartUp() {
    // The dialog's own state file is kept out of the user's settings folder.
    const fs::path dialogState =
        fs::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / "QtProject.conf";
    fs::remove(dialogState);
    RealWindow real;
    UseSampleObjectIds(real);
    const QStringList before = FolderEntries(real.data.path());
    DialogScript script;
    script.Then<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });

    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Cancelled);
    Finish(script);
    QVERIFY(!real.window.isVisible());
    QCOMPARE(FolderEntries(real.data.path()), before);
    QVERIFY(FolderEntries(real.program.path()).isEmpty());
    QVERIFY(!fs::exists(dialogState));
  }

  void typedNameOfNoFileIsCreated() {
    RealWindow real;
    UseSampleObjectIds(real);
    DialogScript script;
    script.Then<QFileDialog>(
        [&](QFileDialog* dialog) { TypeNameAndAccept(dialog, Q(real.data / "new.bin")); });
    script.Then<QMessageBox>([](QMessageBox* box) {
      CheckPlainBox(box, "Quindle");
      QCOMPARE(box->text(), QString("Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0"));
      PressOk(box);
    });

    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Shown);
    Finish(script);
    QVERIFY(fs::is_regular_file(real.data / "new.bin"));
    QCOMPARE(fs::file_size(real.data / "new.bin"), 0u);
    const auto* list = real.window.findChild<QListWidget*>("CutSceneList");
    QCOMPARE(list->count(), 44);
    QVERIFY(list->findItems("Empty", Qt::MatchExactly).size() == 44);
  }

  // A table started from nothing: a typed name of no file, an actor added to cut-scenes 1 and 3
  // with the keyboard, saved with Ctrl+S. "cutseq list --json" shows those two with their actors
  // and 42 Empty ones, and "cutseq check" finds nothing to report.
  void newTableGivenActorsInTwoCutScenes() {
    RealWindow real;
    UseSampleObjectIds(real);
    const fs::path table = real.data / "new.bin";
    DialogScript script;
    script.Then<QFileDialog>([&](QFileDialog* dialog) { TypeNameAndAccept(dialog, Q(table)); });
    script.Then<QMessageBox>([](QMessageBox* box) { PressOk(box); });
    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Shown);
    Finish(script);
    QVERIFY(QTest::qWaitForWindowExposed(&real.window));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      PressKey(&real.window, key, modifiers);
    };
    auto* list = real.window.findChild<QListWidget*>("CutSceneList");
    press(Qt::Key_Down);
    QCOMPARE(list->currentRow(), 0);
    press(Qt::Key_Insert);
    QCOMPARE(list->item(0)->text(), QString("CutScene 1"));
    // Cut-scene 3's record, laid out after cut-scene 2's, grows out of its place: it moves, and
    // the message says where.
    script.Then<QMessageBox>([](QMessageBox* box) {
      QVERIFY(box->text().startsWith("The record moved.\n\nCut-scene 3"));
      PressOk(box);
    });
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(list->currentRow(), 2);
    press(Qt::Key_Insert);
    Finish(script);
    QCOMPARE(list->item(2)->text(), QString("CutScene 3"));
    press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(real.window.windowTitle(), QString("Cutseq editor"));

    const QJsonArray records = ListJson(table)["records"].toArray();
    QCOMPARE(records.size(), 44);
    int empty = 0;
    for (int row = 0; row < records.size(); ++row) {
      const QJsonObject record = records[row].toObject();
      if (row == 0 || row == 2) {
        QCOMPARE(record["actorCount"].toInt(), 1);
        const QJsonObject actor = record["actors"].toArray()[0].toObject();
        QCOMPARE(actor["frameOffset"].toInt(), 0);
        QCOMPARE(actor["objectSlot"].toInt(), -1);
        QCOMPARE(actor["meshCount"].toInt(), 1);
      } else if (record["actorCount"].toInt() == 0 && record["actors"].toArray().isEmpty()) {
        ++empty;
      }
    }
    QCOMPARE(empty, 42);
    QProcess check;
    check.start(CUTSEQ_PATH, {"check", Q(table)});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(QString(check.readAllStandardOutput()), Q(table) + ": nothing to report\n");
  }

  // The demo package opened, an actor's object changed by name with the keyboard alone, saved
  // with Ctrl+S: "cutseq list --json" shows that one change. A value out of range is refused at
  // its field; closing with a change not saved asks, and Go Back keeps the window.
  void demoPackageEditedWithTheKeyboardAlone() {
    RealWindow real;
    const fs::path demo = QUINDLE_DEMO_FOLDER;
    fs::copy_file(demo / "cutseq.pak", real.data / "cutseq.pak");
    fs::copy_file(demo / kObjectIdFileName, real.data / kObjectIdFileName);
    QCOMPARE(StoreObjectIdFilePath(real.store, (real.data / kObjectIdFileName).string()),
             ERROR_SUCCESS);
    const QJsonObject before = ListJson(real.data / "cutseq.pak");
    DialogScript script;
    script.Then<QFileDialog>(
        [&](QFileDialog* dialog) { TypeNameAndAccept(dialog, Q(real.data / "cutseq.pak")); });
    script.Then<QMessageBox>([](QMessageBox* box) {
      QCOMPARE(box->text(), QString("Cutseq.bin\nDEMO0001"));
      PressOk(box);
    });
    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Shown);
    Finish(script);
    QVERIFY(QTest::qWaitForWindowExposed(&real.window));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      PressKey(&real.window, key, modifiers);
    };

    // Cut-scene 3, its actor 2 (row 1): "Rain Barrel", slot 18.
    for (const Qt::Key key :
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down}) {
      press(key);
    }
    auto* actors = real.window.findChild<QListWidget*>("Actors");
    QCOMPARE(actors->currentItem()->text(), QString("Rain Barrel"));
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      auto* object = qobject_cast<QComboBox*>(form->editor(0));
      QVERIFY(QTest::qWaitFor([&] { return object->lineEdit()->hasFocus(); }));
      QTest::keyClicks(object->lineEdit(), "beek");
      QAbstractItemView* popup = object->completer()->popup();
      QVERIFY(QTest::qWaitFor([&] { return popup->isVisible(); }));
      QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Return);
      QCOMPARE(object->currentText(), QString("Beekeeper (slot 8)"));
      QTest::keyClick(object->lineEdit(), Qt::Key_Return);
    });
    press(Qt::Key_F2);
    Finish(script);
    QCOMPARE(actors->currentItem()->text(), QString("Beekeeper"));
    QCOMPARE(real.window.windowTitle(), QString("*Cutseq editor"));
    press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(real.window.windowTitle(), QString("Cutseq editor"));
    QJsonObject expected = before;
    QJsonArray records = expected["records"].toArray();
    QJsonObject third = records[2].toObject();
    QJsonArray thirdActors = third["actors"].toArray();
    QJsonObject changed = thirdActors[1].toObject();
    changed["objectSlot"] = 8;
    thirdActors[1] = changed;
    third["actors"] = thirdActors;
    records[2] = third;
    expected["records"] = records;
    QCOMPARE(ListJson(real.data / "cutseq.pak"), expected);

    // 40000 frames are refused where they are typed; the form goes with Escape.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    script.Then<EditFormDialog>([](EditFormDialog* form) {
      auto* frames = qobject_cast<QLineEdit*>(form->editor(0));
      QVERIFY(QTest::qWaitFor([&] { return frames->hasFocus(); }));
      QTest::keyClicks(frames, "40000");
      QCOMPARE(form->reason(0)->text(), QString("40000 is outside -32768..32767"));
      QVERIFY(!form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
      QTest::keyClick(frames, Qt::Key_Escape);
    });
    press(Qt::Key_F2);
    Finish(script);
    QCOMPARE(real.window.windowTitle(), QString("Cutseq editor"));

    // An actor removed and not saved: closing asks; Go Back keeps the window, Discard closes it.
    press(Qt::Key_Tab);
    press(Qt::Key_Delete);
    QCOMPARE(real.window.windowTitle(), QString("*Cutseq editor"));
    for (const char* answer : {"Go Back", "Discard"}) {
      script.Then<QMessageBox>([answer](QMessageBox* box) {
        QVERIFY(box->text().startsWith("Save the changes to cutseq.pak before closing?\n\n"));
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Discard", "&Go Back", "&Save"}));
        auto* chosen = box->findChild<QPushButton*>(answer);
        QVERIFY(chosen != nullptr);
        QTest::mouseClick(chosen, Qt::LeftButton);
      });
      real.window.close();
      Finish(script);
      QCOMPARE(real.window.isVisible(), std::string_view(answer) == "Go Back");
    }
    QCOMPARE(ListJson(real.data / "cutseq.pak"), expected);
  }

  void missingObjectIdFileIsReported() {
    RealWindow real;
    QCOMPARE(StoreObjectIdFilePath(real.store, (real.data / "none.dat").string()), ERROR_SUCCESS);
    DialogScript script;
    script.Then<QMessageBox>([](QMessageBox* box) {
      CheckPlainBox(box, "Mirefold error");
      QCOMPARE(box->text(), QString("LoadObjectIDs -> Can't find Orvane4Objects.dat"));
      PressOk(box);
    });

    QCOMPARE(real.logic.Form_Load(), LoadOutcome::Failed);
    Finish(script);
    QVERIFY(!real.window.isVisible());
  }
};

QUINDLE_QT_SUITE(EndToEndTest);

}  // namespace quindle::testing
#include "end_to_end_test.moc"
