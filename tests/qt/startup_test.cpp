// The start-up sequence with scripted dialogs: what it reads, writes, shows and how it ends.

#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <string>

#include "common/little_endian.h"
#include "cutscene/pak.h"
#include "objectid/objectid.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"
#include "viewer/scratch_file.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// Drives the viewer's start-up from outside: a test builds a WindowFixture, stores what start-up
// will find, scripts the file dialog, and calls Form_Load. It then compares the returned
// LoadOutcome with the list rows, the recorded messages and the files on disk. The script has to
// be in place before Form_Load, because the dialog is answered inside that call. The fixture keeps
// the chosen table in a data folder and the scratch file in a program folder, so that listing the
// two shows what start-up wrote. The command-line test needs no fixture and starts the viewer as a
// process of its own.
constexpr const char* kOpenFilter =
    "Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin";

// Takes a std::filesystem::path as well, since on POSIX a path converts to std::string by itself;
// the bytes are read as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }
// The rows of the sample table: cut-scenes with records, the rest "Empty".
QStringList SampleRows(int count) {
  // Cut-scene numbers start at 1 and rows at 0, so row 2 shows cut-scene 3. A count of 30 ends on
  // "CutScene 30" and a count of 44 on "CutScene 44"; both ends are listed cut-scenes, so a list
  // that stops one row early loses a named row.
  QStringList rows;
  for (int number = 1; number <= count; ++number) {
    const bool listed =
        number == 1 || number == 3 || number == 4 || number == 5 || number == 30 || number == 44;
    rows << (listed ? QString("CutScene %1").arg(number) : QString("Empty"));
  }
  return rows;
}

// How many descriptors of this process are open on file.
int OpenDescriptorsOn(const fs::path& file) {
  // Linux shows each open descriptor as a symbolic link in /proc/self/fd, and the link's target is
  // the path of the open file. The comparison is by path text, so file must be absolute and free
  // of symbolic links. Where the folder cannot be opened the loop has nothing to visit and the
  // count is 0.
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target == file) ++count;
  }
  return count;
}

// Finds the button by its object name. The callers use the result without a null check, so
// renaming the button in the window ends these tests with a crash instead of a failed comparison.
QPushButton* ExportButton(const WindowFixture& fixture) {
  return fixture.window->findChild<QPushButton*>("SaveOrvane5");
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the rows for
// the slot named without that ending. The class has no members: fixtures are locals of the slots,
// so no state passes from one test to the next, and a failed check returns from the slot and
// destroys its fixture.
class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void cancelEndsWithoutShowingOrWriting() {
    WindowFixture fixture;
    // The object IDs are read before the dialog shows; without them start-up would end as Failed
    // and the cancel would never be reached.
    fixture.UseSampleObjectIds();
    fixture.dialog.Cancel();
    // Listed after the set-up and before Form_Load, so that only what start-up itself adds or
    // removes makes a difference.
    const QStringList dataBefore = FolderEntries(fixture.data.path());

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Cancelled);
    QCOMPARE(ExitStatusOf(LoadOutcome::Cancelled), 0);
    QVERIFY(!fixture.window->isVisible());
    QVERIFY(fixture.messages.messages().empty());
    QCOMPARE(FolderEntries(fixture.data.path()), dataBefore);
    QVERIFY(FolderEntries(fixture.program.path()).isEmpty());
    QCOMPARE(fixture.dialog.shown().size(), 1u);
    QCOMPARE(Q(fixture.dialog.shown()[0].filter), QString(kOpenFilter));
    QVERIFY(fixture.dialog.shown()[0].fileName.empty());
  }

  void plainTableListsEveryCutScene() {
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const Bytes table = SampleTable();
    const fs::path file = fixture.WriteData("cutseq.bin", table);
    const fs::path scratch = fixture.program / kScratchFileName;
    // A plain table is read where it lies and needs no scratch file, so one left by an earlier run
    // must keep its bytes.
    WriteFileBytes(scratch, "scratch of an earlier run");
    fixture.dialog.Answer(file);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.logic->gameVersion(), 5);
    QCOMPARE(fixture.rows("CutSceneList"), SampleRows(44));
    QVERIFY(fixture.rows("Actors").isEmpty());
    // -1 means that no row is selected. The list opens without a selection, which is why the list
    // of actors is still empty here.
    QCOMPARE(SelectedRow(fixture.list("CutSceneList")), -1);
    // Means something only because the window was found visible above: a child of a hidden window
    // reports itself as not visible whatever its own setting.
    QVERIFY(!ExportButton(fixture)->isVisible());
    QVERIFY(!ExportButton(fixture)->isEnabled());

    // The header message, before the window shows; its controls appear escaped and markup as it is.
    QCOMPARE(fixture.messages.messages().size(), 1u);
    // The text shows the eight header bytes one by one: two zero bytes, Q, <, b, >, the byte 0x81
    // and a line feed give \0\0Q<b>\x81\n.
    const auto& header = fixture.messages.messages()[0];
    QCOMPARE(header.text, QString("Cutseq.bin\n\\0\\0Q<b>\\x81\\n"));
    QCOMPARE(header.title, QString("Quindle"));
    QVERIFY(!header.windowVisible);

    QCOMPARE(FileContent(file), AsByteArray(table));
    QCOMPARE(FileContent(scratch), QByteArray("scratch of an earlier run"));
  }

  void packageIsUnpackedIntoTheScratchFile_data() {
    QTest::addColumn<int>("extraDeclaredBytes");
    QTest::addColumn<int>("oldScratchLength");
    // An old scratch length of -1 stands for no file at all, which differs from a length of 0, an
    // empty file.
    QTest::newRow("no scratch file before") << 0 << -1;
    QTest::newRow("over a longer scratch file") << 0 << 5000;
    QTest::newRow("declared 16 bytes more than packed") << 16 << 3;
  }
  void packageIsUnpackedIntoTheScratchFile() {
    QFETCH(int, extraDeclaredBytes);
    QFETCH(int, oldScratchLength);
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const Bytes table = SampleTable();
    // Only the declared size is changed, not the packed bytes: with 16 extra bytes the package
    // promises 16 more than unpacking can deliver.
    const Bytes package = WithDeclaredSize(
        testing::PackageOf(table, 9), static_cast<std::int32_t>(table.size()) + extraDeclaredBytes);
    const fs::path file = fixture.WriteData("cutseq.pak", package);
    const fs::path scratch = fixture.program / kScratchFileName;
    // The old content is a run of x, so any of it left behind the unpacked table would show when
    // the whole file is compared.
    if (oldScratchLength >= 0) WriteFileBytes(scratch, std::string(oldScratchLength, 'x'));
    fixture.dialog.Answer(file);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    QCOMPARE(fixture.logic->gameVersion(), 4);
    // The same table bytes list 44 rows when opened as a plain table; opened from a package, game
    // version 4 shows the first 30.
    QCOMPARE(fixture.rows("CutSceneList"), SampleRows(30));
    QVERIFY(ExportButton(fixture)->isVisible());
    QVERIFY(ExportButton(fixture)->isEnabled());

    // The scratch file has the declared length, not the unpacked one: the bytes that the package
    // promised but did not hold are zeros. In the row with 16 extra bytes the file is the table
    // followed by 16 zero bytes.
    QByteArray expected = AsByteArray(table);
    expected.append(extraDeclaredBytes, '\0');
    QCOMPARE(FileContent(scratch), expected);
    QCOMPARE(FolderEntries(fixture.program.path()), QStringList{kScratchFileName});
    QCOMPARE(FileContent(file), AsByteArray(package));
    // From here on the window works on the scratch file, and the package stays as the user chose
    // it.
    QCOMPARE(Q(fixture.logic->tableFilePath()), Q(scratch));

    QCOMPARE(fixture.messages.messages().size(), 1u);
    // The heading says Cutseq.bin for a package too, though the chosen file is cutseq.pak.
    QVERIFY(fixture.messages.messages()[0].text.startsWith("Cutseq.bin\n"));
  }

  void upperCasePakNameIsAPlainTable() {
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    // The name is compared with its case, so CUTSEQ.PAK is not taken for a package. Its content
    // here is a plain table, which therefore opens as version 5 and leaves no scratch file.
    fixture.dialog.Answer(fixture.WriteData("CUTSEQ.PAK", SampleTable()));

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    QCOMPARE(fixture.logic->gameVersion(), 5);
    QCOMPARE(fixture.rows("CutSceneList"), SampleRows(44));
    QVERIFY(!ExportButton(fixture)->isVisible());
    QVERIFY(!ExportButton(fixture)->isEnabled());
    QVERIFY(FolderEntries(fixture.program.path()).isEmpty());
  }

  void missingTableIsCreatedEmpty() {
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    // Only the path is made; nothing is written there, so the file found after Form_Load was
    // created by start-up.
    const fs::path file = fixture.data / "cutseq.bin";
    fixture.dialog.Answer(file);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    QVERIFY(fs::is_regular_file(file));
    QCOMPARE(fs::file_size(file), 0u);
    QStringList empty;
    for (int row = 0; row < 44; ++row) empty << "Empty";
    QCOMPARE(fixture.rows("CutSceneList"), empty);
    // Header bytes that the file does not have are shown as zeros, hence eight times \0 for a file
    // of length 0.
    QCOMPARE(fixture.messages.messages()[0].text, QString("Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0"));
  }

  // Each case ends the start-up with one message that names the chosen file, after the header
  // message where the header could be read; the window never shows.
  void unreadableChoicesEndWithAMessage_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");  // a null array: no such file
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("headerMessages");
    // The header of this table can be read and only entry 3 is wrong, so it is the one row that
    // expects the header message before the failure.
    TableBuilder negativeOffset;
    negativeOffset.AppendRecord(1, CutSceneRecord{});
    negativeOffset.SetEntry(3, -1);
    QTest::newRow("missing package") << "cutseq.pak" << QByteArray() << "" << 0;
    // The length 4 is passed because the literal holds zero bytes; without it QByteArray would
    // stop at the first of them and keep one byte.
    QTest::newRow("package without data") << "cutseq.pak" << QByteArray("\x10\0\0\0", 4) << "" << 0;
    QTest::newRow("package declaring no bytes")
        << "cutseq.pak" << AsByteArray(WithDeclaredSize(testing::PackageOf(SampleTable(), 9), 0))
        << "" << 0;
    QTest::newRow("negative record offset")
        << "cutseq.bin" << AsByteArray(negativeOffset.bytes()) << "cut-scene 3" << 1;
  }
  void unreadableChoicesEndWithAMessage() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    QFETCH(int, headerMessages);
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path chosen = fixture.data / fileName.toStdString();
    // isNull, not isEmpty: a null array means that the file must not exist, while an empty one
    // would still create it.
    if (!content.isNull()) WriteFileBytes(chosen, content.toStdString());
    fixture.dialog.Answer(chosen);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    QCOMPARE(ExitStatusOf(LoadOutcome::Failed), 1);
    QVERIFY(!fixture.window->isVisible());
    const auto& messages = fixture.messages.messages();
    QCOMPARE(messages.size(), static_cast<std::size_t>(headerMessages + 1));
    if (headerMessages == 1) QVERIFY(messages[0].text.startsWith("Cutseq.bin\n"));
    const auto& failure = messages.back();
    QVERIFY2(failure.text.contains(Q(chosen)), qPrintable(failure.text));
    QVERIFY2(failure.text.contains(detail), qPrintable(failure.text));
    QCOMPARE(failure.title, QString("Quindle"));
    QVERIFY(!failure.windowVisible);
    // A package that cannot be unpacked must not leave a scratch file behind either.
    QVERIFY(FolderEntries(fixture.program.path()).isEmpty());
  }

  // A program folder that takes no new file sends the scratch file to the user's cache folder.
  void scratchFileGoesToTheCacheWhereTheProgramFolderIsClosed() {
    TempDir programParent;
    TempDir cache;
    // The folder is never made. A missing folder takes no new file even when the tests run as
    // root, whom a read-only folder would not stop.
    const fs::path missingProgramFolder = programParent / "gone";
    const testing::ScopedVariable cacheHome("XDG_CACHE_HOME", cache.path().c_str());
    WindowFixture fixture(missingProgramFolder);
    fixture.AnswerWithSampleTable(true);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    QCOMPARE(fixture.logic->gameVersion(), 4);
    QCOMPARE(fixture.rows("CutSceneList"), SampleRows(30));
    QCOMPARE(FileContent(cache / "quindle" / kScratchFileName), AsByteArray(SampleTable()));
    // Falling back to the cache must not create the program folder on the way.
    QVERIFY(!fs::exists(missingProgramFolder));
  }

  // The scratch file holds the unpacked table, but the message names the package the user chose.
  void negativeOffsetInAPackageNamesThePackage() {
    Bytes negativeOffset = SampleTable();
    // The header takes 8 bytes and an entry 8, so entry 3, at index 2, starts at 8 + 8 * 2 = 24
    // with its record offset. The table is changed before it is packed, so the package itself
    // unpacks without error.
    little_endian::PutInt32(negativeOffset, 8 + 8 * 2, -1);  // cut-scene 3's offset
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path chosen = fixture.WriteData("cutseq.pak", testing::PackageOf(negativeOffset, 9));
    fixture.dialog.Answer(chosen);

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    const auto& messages = fixture.messages.messages();
    // The header message comes first, as unpacking succeeded and the header could be read; the
    // failure follows when the entries are read.
    QCOMPARE(messages.size(), std::size_t{2});
    const QString& text = messages.back().text;
    QVERIFY2(text.contains(Q(chosen) + ": cut-scene 3 has a negative record offset (-1)"),
             qPrintable(text));
    QVERIFY2(!text.contains(kScratchFileName), qPrintable(text));
  }

  void unwritableScratchFileEndsWithAMessage() {
    TempDir programParent;
    const fs::path missingProgramFolder = programParent / "gone";
    // Neither the program folder nor the cache folder can be made: the cache lies below a file.
    const fs::path blocked = programParent / "file";
    // A folder cannot be made below a regular file, whoever runs the test, so the cache path fails
    // as surely as the program folder.
    WriteFileBytes(blocked, "not a folder");
    const fs::path blockedCache = blocked / "cache";
    const testing::ScopedVariable cacheHome("XDG_CACHE_HOME", blockedCache.c_str());
    WindowFixture fixture(missingProgramFolder);
    fixture.UseSampleObjectIds();
    fixture.dialog.Answer(fixture.WriteData("cutseq.pak", testing::PackageOf(SampleTable(), 9)));

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    QVERIFY(!fixture.window->isVisible());
    // No header message: the header of a package is read after unpacking, and unpacking had
    // nowhere to write.
    QCOMPARE(fixture.messages.messages().size(), 1u);
    const QString text = fixture.messages.messages()[0].text;
    // The message names the scratch file at the cache path, the last place tried, and not the
    // chosen package.
    QVERIFY2(text.contains(Q(blocked / "cache" / "quindle" / kScratchFileName)), qPrintable(text));
    QVERIFY(!fs::exists(missingProgramFolder));
    QCOMPARE(FolderEntries(programParent.path()), QStringList{"file"});
  }

  void missingPackageIsLeftEmptyBehind() {
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    fixture.dialog.Answer(fixture.data / "cutseq.pak");
    // The missing file is created empty, as a missing plain table is, but an empty package cannot
    // be unpacked, so start-up fails where the plain table would open.
    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    QVERIFY(fs::is_regular_file(fixture.data / "cutseq.pak"));
    QCOMPARE(fs::file_size(fixture.data / "cutseq.pak"), 0u);
  }

  void objectIdFailuresEndBeforeTheDialog_data() {
    // The rows carry a case name rather than a path, because the files can only be made once the
    // test has its fixture and data folder.
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("message");
    const QString cannotFind = "LoadObjectIDs -> Can't find Orvane4Objects.dat";
    const QString cannotRead = "Error reading Orvane4Objects.dat";
    QTest::newRow("missing file") << "missing file" << cannotFind;
    QTest::newRow("path names a folder") << "folder" << cannotFind;
    QTest::newRow("file cut short") << "cut short" << cannotRead;
    QTest::newRow("too many mesh names") << "mesh count" << cannotRead;
  }
  void objectIdFailuresEndBeforeTheDialog() {
    QFETCH(QString, caseName);
    QFETCH(QString, message);
    WindowFixture fixture;
    // In the "missing file" case this path stays as it is and nothing is written to it.
    fs::path objectIds = fixture.data / "objects.dat";
    if (caseName == "folder") objectIds = fixture.data.path();
    if (caseName == "cut short") WriteFileBytes(objectIds, std::string("\3\0", 2));
    if (caseName == "mesh count") {
      WriteFileBytes(objectIds, ObjectIdFileBuilder().NameSection({}).Count(82).bytes());
    }
    QCOMPARE(StoreObjectIdFilePath(*fixture.store, objectIds.string()), ERROR_SUCCESS);
    const QStringList dataBefore = FolderEntries(fixture.data.path());

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    // The object IDs come before the choice of a table, so a failure here means that the user is
    // never asked for a file.
    QVERIFY(fixture.dialog.shown().empty());
    QVERIFY(!fixture.window->isVisible());
    QCOMPARE(fixture.messages.messages().size(), 1u);
    // The message has a fixed file name: it says Orvane4Objects.dat although the stored path ends
    // in objects.dat or names a folder.
    QCOMPARE(fixture.messages.messages()[0].text, message);
    QCOMPARE(fixture.messages.messages()[0].title, QString("Mirefold error"));
    QCOMPARE(FolderEntries(fixture.data.path()), dataBefore);
  }

  // A store without "OrvaneObjIDFile" gives the path "Err", relative to the current folder,
  // so the object-ID file beside the program is not used.
  void storeWithoutObjectIdFileLooksForErr() {
    WindowFixture fixture;
    WriteFileBytes(fixture.program / kObjectIdFileName, SampleObjectIdFile());
    // "Err" is a relative path, so the result depends on the current folder; the data folder is
    // empty, and no file of that name can turn up there by chance.
    const CurrentFolder inData(fixture.data.path());

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Failed);
    QCOMPARE(Q(fixture.logic->settings().OrvaneObjIDFile), QString("Err"));
    QCOMPARE(fixture.messages.messages().size(), 1u);
    QCOMPARE(fixture.messages.messages()[0].text,
             QString("LoadObjectIDs -> Can't find Orvane4Objects.dat"));
    QVERIFY(fixture.dialog.shown().empty());
    QVERIFY(FolderEntries(fixture.data.path()).isEmpty());
    // The settings were loaded first: this first run wrote the folder defaults.
    QCOMPARE(Q(StoredValue(*fixture.store, "Software\\Osmarin\\Kestrova", "DestWADFolder")),
             QString("C:\\"));
  }

  void emptyObjectIdSettingUsesTheProgramFolder() {
    WindowFixture fixture;
    WriteFileBytes(fixture.program / kObjectIdFileName, SampleObjectIdFile());
    QCOMPARE(StoreObjectIdFilePath(*fixture.store, ""), ERROR_SUCCESS);
    // Cancelled, rather than Failed, shows that the object IDs were loaded, since the dialog is
    // reached only after them.
    fixture.dialog.Cancel();

    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Cancelled);
    QVERIFY(fixture.messages.messages().empty());
    QCOMPARE(Q(fixture.logic->settings().OrvaneObjIDFile),
             Q(fixture.program.path().string() + "/" + kObjectIdFileName));
  }

  // A file given on the command line is opened as the dialog's choice of it, and the dialog
  // never shows.
  void givenFileOpensWithoutTheDialog_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("package");
    QTest::newRow("package") << "cutseq.pak" << true;
    QTest::newRow("plain table") << "cutseq.bin" << false;
  }
  void givenFileOpensWithoutTheDialog() {
    QFETCH(QString, fileName);
    QFETCH(bool, package);
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const Bytes table = SampleTable();
    const fs::path file =
        fixture.WriteData(fileName.toStdString(), package ? testing::PackageOf(table, 9) : table);

    // No answer is scripted for the dialog; the path goes straight to Form_Load and from there
    // takes the same way as a chosen one.
    QCOMPARE(fixture.logic->Form_Load(file), LoadOutcome::Shown);
    QVERIFY(fixture.dialog.shown().empty());
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.rows("CutSceneList"), SampleRows(package ? 30 : 44));
    QCOMPARE(ExportButton(fixture)->isVisible(), package);
    QCOMPARE(fixture.messages.messages().size(), 1u);
    QCOMPARE(fixture.messages.messages()[0].text, QString("Cutseq.bin\n\\0\\0Q<b>\\x81\\n"));
    QVERIFY(!fixture.messages.messages()[0].windowVisible);
    const fs::path scratch = fixture.program / kScratchFileName;
    QCOMPARE(Q(fixture.logic->tableFilePath()), Q(package ? scratch : file));
    if (package) QCOMPARE(FileContent(scratch), AsByteArray(table));
  }

  // The program itself answers --help and --version, and refuses a wrong command line, before Qt
  // starts: with no display to reach, where a window would end the program at once.
  void programAnswersItsCommandLineWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("firstLine");
    const QString hint = " (quindle --help shows the usage)";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: quindle [FILE]";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "quindle " QUINDLE_VERSION;
    QTest::newRow("a second file") << QStringList{"a.bin", "b.bin"} << 2
                                   << "quindle: one FILE at most, and \"b.bin\" is a second" + hint;
    // -platform is an option that Qt itself would take out of the arguments, so the refusal shows
    // that the program read its command line first.
    QTest::newRow("an unknown option") << QStringList{"-platform", "offscreen"} << 2
                                       << "quindle: unknown option \"-platform\"" + hint;
  }
  void programAnswersItsCommandLineWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, firstLine);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Replaces a value that the test run may have set, such as offscreen, under which a window
    // would start without a display and the test would prove nothing.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess viewer;
    viewer.setProcessEnvironment(environment);
    viewer.start(QUINDLE_VIEWER_PATH, arguments);
    QVERIFY(viewer.waitForFinished(30000));
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), exitStatus);
    const QString out = QString::fromUtf8(viewer.readAllStandardOutput());
    const QString err = QString::fromUtf8(viewer.readAllStandardError());
    // An answer goes to standard output and a refusal to standard error, and the other stream must
    // stay empty.
    const QString& answer = exitStatus == 0 ? out : err;
    QCOMPARE(exitStatus == 0 ? err : out, QString());
    QVERIFY(answer.endsWith('\n'));
    QCOMPARE(answer.section('\n', 0, 0), firstLine);
    // A refusal is exactly one line, while the usage may run over several.
    if (exitStatus != 0) QCOMPARE(answer.count('\n'), 1);
  }

  void closingTheWindowClosesTheTableFile() {
    WindowFixture fixture;
    fixture.UseSampleObjectIds();
    const fs::path file = fixture.WriteData("cutseq.bin", SampleTable());
    fixture.dialog.Answer(file);
    QCOMPARE(fixture.logic->Form_Load(), LoadOutcome::Shown);
    // The window keeps the table open after loading, through a single descriptor.
    QCOMPARE(OpenDescriptorsOn(file), 1);

    QVERIFY(fixture.window->close());
    // The fixture is still alive here, so it is the closing of the window that released the file
    // and not the destruction of its objects.
    QCOMPARE(OpenDescriptorsOn(file), 0);
    QVERIFY(fs::exists(file));
  }
};

// Runs before main, as the initializer of a file-scope constant, and adds the class under the name
// StartUpTest, the argument that selects it.
QUINDLE_QT_SUITE(StartUpTest);

}  // namespace quindle::testing
#include "startup_test.moc"
