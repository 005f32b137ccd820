// "Save As Orvane5": the unpacked table copied into a file the user names, and what happens
// when that file cannot be written.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "cutscene/pak.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// The filter's description and file pattern share one string, split by a bar. The click and key
// tests compare it whole, so a changed description fails them just as a changed pattern does.
constexpr const char* kExportFilter = "Orvane5 Cutscenes|cutseq.bin";

}  // namespace

// Each test opens a package with OpenPackage, presses the SaveOrvane5 button with an answer
// already waiting in the fixture's dialog, and compares the file on disk with unpacked_.
// OpenPackage has to come first, since Export and messageCount reach through fixture_, which is
// null until then. Dialogs and messages pile up over a fixture's life, so the tests compare their
// counts with an earlier count or with the one dialog shown at start-up.
class ExportTest : public QObject {
  Q_OBJECT

 private:
  // Opens a package of the sample table, whose unpacked size the package declares as
  // table length + extraDeclaredBytes.
  void OpenPackage(int extraDeclaredBytes = 0) {
    fixture_ = std::make_unique<WindowFixture>();
    fixture_->UseSampleObjectIds();
    unpacked_ = AsByteArray(SampleTable());
    // The declared size is summed before the append below, which lengthens unpacked_; the other
    // way round the extra bytes would count twice. With 16 extra bytes the expected file is the
    // table followed by 16 zero bytes.
    const auto declared = static_cast<std::int32_t>(unpacked_.size() + extraDeclaredBytes);
    unpacked_.append(extraDeclaredBytes, '\0');
    // The package is built from the bare table, so just its declared size grows, not its packed
    // content. The answer must be in place before Show, which asks for the package while starting
    // up.
    fixture_->dialog.Answer(fixture_->WriteData(
        "cutseq.pak", WithDeclaredSize(testing::PackageOf(SampleTable(), 9), declared)));
    QCOMPARE(fixture_->Show(), QString());
  }

  // Clicks the button with the dialog answering name (an empty name cancels).
  void Export(const fs::path& name) {
    if (name.empty()) {
      fixture_->dialog.Cancel();
    } else {
      fixture_->dialog.Answer(name);
    }
    // The open dialog of the start-up is already in this count: the first export of a test takes
    // it from 1 to 2.
    const std::size_t shownBefore = fixture_->dialog.shown().size();
    auto* button = fixture_->window->findChild<QPushButton*>("SaveOrvane5");
    // The click is handled before mouseClick returns, so the dialog has been answered and the
    // callers can read the file straight away.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(fixture_->dialog.shown().size(), shownBefore + 1);
    const auto& shown = fixture_->dialog.shown().back();
    QCOMPARE(QString::fromStdString(shown.filter), QString(kExportFilter));
    // The dialog must open with no name filled in, also on a second export from the same window.
    QVERIFY(shown.fileName.empty());
  }

  std::size_t messageCount() const { return fixture_->messages.messages().size(); }

  std::unique_ptr<WindowFixture> fixture_;
  // What an export has to write, including the zero bytes that stand for a declared size beyond
  // the table.
  QByteArray unpacked_;

 private slots:
  // Qt Test calls this after every test function and after every data row, so no row starts with
  // the window or files of the one before.
  void cleanup() { fixture_.reset(); }

  void copiesTheUnpackedTableByteForByte_data() {
    QTest::addColumn<int>("extraDeclaredBytes");
    QTest::addColumn<QByteArray>("oldContent");  // null: no file before
    QTest::newRow("new file") << 0 << QByteArray();
    // Any x left behind the table would show that the old file was overwritten but not cut to its
    // new length.
    QTest::newRow("over a longer file") << 0 << QByteArray(20000, 'x');
    QTest::newRow("over a shorter file") << 0 << QByteArray("old");
    QTest::newRow("declared size larger than packed") << 16 << QByteArray();
  }
  void copiesTheUnpackedTableByteForByte() {
    QFETCH(int, extraDeclaredBytes);
    QFETCH(QByteArray, oldContent);
    OpenPackage(extraDeclaredBytes);
    const fs::path destination = fixture_->data / "cutseq.bin";
    // A null array and an empty one differ here: an empty, non-null row would create an empty file
    // first.
    if (!oldContent.isNull()) WriteFileBytes(destination, oldContent.toStdString());
    const std::size_t messagesBefore = messageCount();

    Export(destination);
    QCOMPARE(FileContent(destination), unpacked_);
    QCOMPARE(messageCount(), messagesBefore);
    // The whole folder is compared, so a temporary file left beside the destination fails the test
    // too.
    QCOMPARE(FolderEntries(fixture_->data.path()),
             (QStringList{"Orvane4Objects.dat", "cutseq.bin", "cutseq.pak"}));
  }

  void nameWithoutExtensionIsUsedAsTyped() {
    OpenPackage();
    Export(fixture_->data / "plain");
    QCOMPARE(FileContent(fixture_->data / "plain"), unpacked_);
    // An extension added to the typed name would show up here as a different entry.
    QCOMPARE(FolderEntries(fixture_->data.path()),
             (QStringList{"Orvane4Objects.dat", "cutseq.pak", "plain"}));
  }

  void twoExportsWriteTheSame() {
    OpenPackage();
    Export(fixture_->data / "first.bin");
    // Exporting twice from one window shows that the first export leaves the table in memory
    // unchanged.
    Export(fixture_->data / "second.bin");
    QCOMPARE(FileContent(fixture_->data / "second.bin"), FileContent(fixture_->data / "first.bin"));
    QCOMPARE(FileContent(fixture_->data / "first.bin"), unpacked_);
  }

  void cancelWritesNothing() {
    OpenPackage();
    const QStringList dataBefore = FolderEntries(fixture_->data.path());
    const QStringList programBefore = FolderEntries(fixture_->program.path());
    const std::size_t messagesBefore = messageCount();

    Export({});
    Export({});  // shows the dialog again, with an empty name
    QCOMPARE(FolderEntries(fixture_->data.path()), dataBefore);
    QCOMPARE(FolderEntries(fixture_->program.path()), programBefore);
    QCOMPARE(messageCount(), messagesBefore);
  }

  // A destination that cannot be written stays as it was; the message names it and the reason,
  // and the window goes on working.
  void unwritableDestinationIsReported_data() {
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, not a file";
    QTest::newRow("in a missing folder") << "missing folder"
                                         << "no such file or folder";
  }
  void unwritableDestinationIsReported() {
    QFETCH(QString, caseName);
    QFETCH(QString, reason);
    OpenPackage();
    fs::path destination = fixture_->data / "missing" / "cutseq.bin";
    // The folder gets a file inside it, so that replacing or emptying the folder would be noticed
    // afterwards.
    if (caseName == "folder") {
      destination = fixture_->data / "cutseq.bin";
      fs::create_directory(destination);
      WriteFileBytes(destination / "inside", "kept");
    }
    const std::size_t messagesBefore = messageCount();

    Export(destination);
    QCOMPARE(messageCount(), messagesBefore + 1);
    const auto& message = fixture_->messages.messages().back();
    QVERIFY2(message.text.contains(Q(destination)), qPrintable(message.text));
    QVERIFY2(message.text.contains(reason), qPrintable(message.text));
    QCOMPARE(message.title, QString("Quindle"));
    if (caseName == "folder") {
      QCOMPARE(FolderEntries(destination), QStringList{"inside"});
      QCOMPARE(FileContent(destination / "inside"), QByteArray("kept"));
    } else {
      // The export must not create the missing parent folder on its own.
      QVERIFY(!fs::exists(destination.parent_path()));
    }
    QVERIFY(fixture_->window->isVisible());

    // A good destination in the same window shows that the failure cost neither the table nor the
    // button.
    Export(fixture_->data / "after.bin");
    QCOMPARE(FileContent(fixture_->data / "after.bin"), unpacked_);
  }

  // Root may write any file, so the check runs as an unprivileged user in a child process.
  void readOnlyDestinationIsReported() {
    OpenPackage();
    const fs::path destination = fixture_->data / "cutseq.bin";
    WriteFileBytes(destination, "read-only content");
    QCOMPARE(::chmod(destination.c_str(), 0444), 0);
    // The answer and the button are made ready before the fork, so the child inherits both and has
    // only to click.
    fixture_->dialog.Answer(destination);
    auto* button = fixture_->window->findChild<QPushButton*>("SaveOrvane5");

    // The child works on a copy of the memory, so the parent can't see its messages. The exit code
    // carries the result back: 10 for privileges not dropped, 11 for a wrong message count, 12 for
    // a wrong text, 13 for changed content, 0 for success.
    const pid_t child = ::fork();
    if (child == 0) {
      // Only _exit from here on: the child must not run the test framework's exit handlers.
      if (!DropRootPrivileges()) ::_exit(10);
      const std::size_t messagesBefore = messageCount();
      // A plain click instead of Export, whose QCOMPARE would report to the test framework from
      // inside the child.
      button->click();
      if (messageCount() != messagesBefore + 1) ::_exit(11);
      const QString text = fixture_->messages.messages().back().text;
      if (!text.contains(Q(destination)) || !text.contains("access denied")) ::_exit(12);
      if (ReadFileBytes(destination) != "read-only content") ::_exit(13);
      ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only after a normal exit, so a child killed by a signal has to
    // fail here first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(FileContent(destination), QByteArray("read-only content"));
  }

  // Enter (Return or the keypad's) and Space press the button that has the focus, once per
  // press; Enter in a list presses nothing.
  void keysPressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void keysPressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    OpenPackage();
    // A widget gets the keyboard focus only in an active window, so hasFocus below depends on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(fixture_->window.get()));
    auto* button = fixture_->window->findChild<QPushButton*>("SaveOrvane5");
    // The list gets the same key first; a count still at 1 shows that no save dialog came up.
    QTest::keyClick(fixture_->list("CutSceneList"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture_->dialog.shown().size(), std::size_t{1});  // the start-up's open dialog

    button->setFocus();
    QVERIFY(button->hasFocus());
    const fs::path destination = fixture_->data / "pressed.bin";
    fixture_->dialog.Answer(destination);
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture_->dialog.shown().size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(fixture_->dialog.shown().back().filter),
             QString(kExportFilter));
    QCOMPARE(FileContent(destination), unpacked_);
  }

  // A held Enter repeats its key press, which presses the button no more.
  void aHeldEnterPressesOnce() {
    OpenPackage();
    auto* button = fixture_->window->findChild<QPushButton*>("SaveOrvane5");
    button->setFocus();
    fixture_->dialog.Answer(fixture_->data / "once.bin");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The last argument marks the event as an auto-repeat, which is all that sets it apart from
    // the first press.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &repeated);
    QApplication::sendEvent(button, &repeated);
    // One dialog from the start-up and one from the first press; if the repeats counted as well,
    // there would be 4.
    QCOMPARE(fixture_->dialog.shown().size(), std::size_t{2});
    QCOMPARE(FileContent(fixture_->data / "once.bin"), unpacked_);
  }
};

QUINDLE_QT_SUITE(ExportTest);

}  // namespace quindle::testing
#include "export_test.moc"
