/*
 * Drives a real Qt window in tests without a person at it: file dialogs take their answers from a
 * queue, and sample files go into a temporary data folder. The constructor joins store, window and
 * logic, a test then queues answers and calls Show(), which runs Form_Load() and waits for the
 * window to be exposed. After that, the free helpers click rows, press keys and read back lists,
 * files and the output of the cutseq tool.
 */
#include "tests/qt/window_fixture.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>

#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "testsupport/memory_registry.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {

std::optional<std::filesystem::path> ScriptedFileDialog::ShowOpen(
    std::string_view filter, const std::filesystem::path& initialName) {
  shown_.push_back({std::string(filter), initialName});
  if (answers_.empty()) {
    // QFAIL contains a plain return, which would not compile in a function that returns a value,
    // so it runs inside a void lambda. The test is marked as failed and the caller then sees a
    // cancel.
    [] { QFAIL("the file dialog was shown more often than the test expected"); }();
    return std::nullopt;
  }
  std::filesystem::path answer = answers_.front();
  answers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

std::optional<std::filesystem::path> ScriptedFileDialog::ShowSave(
    std::string_view filter, const std::filesystem::path& initialName) {
  return ShowOpen(filter, initialName);
}

WindowFixture::WindowFixture(const std::filesystem::path& programFolder)
    : store(std::make_unique<MemoryRegistry>()),
      window(std::make_unique<QtWindow>(dialog, messages)),
      logic(std::make_unique<Quindle_Frm>(*store, *window,
                                          programFolder.empty() ? program.path() : programFolder)) {
  // The window exists before the logic that needs it, so its events can be connected only here,
  // once both are built.
  window->SendEventsTo(*logic);
  messages.WatchWindow(window.get());
}

void WindowFixture::UseSampleObjectIds() {
  const std::filesystem::path file = data / kObjectIdFileName;
  WriteFileBytes(file, SampleObjectIdFile());
  QCOMPARE(StoreObjectIdFilePath(*store, file.string()), ERROR_SUCCESS);
}

void WindowFixture::AnswerWithSampleTable(bool package) {
  UseSampleObjectIds();
  const Bytes table = SampleTable();
  dialog.Answer(package ? WriteData("cutseq.pak", testing::PackageOf(table, 9))
                        : WriteData("cutseq.bin", table));
}

QString WindowFixture::Show() {
  const LoadOutcome outcome = logic->Form_Load();
  if (outcome != LoadOutcome::Shown) {
    // QCOMPARE's toString convention hands over a new[] buffer, so the text is copied into problem
    // before the buffer is freed.
    char* shown = toString(outcome);
    QString problem = QString("the start-up ended with %1, not Shown").arg(shown);
    delete[] shown;
    return problem;
  }
  if (!QTest::qWaitForWindowExposed(window.get())) return "the window did not come on screen";
  return {};
}

std::filesystem::path WindowFixture::WriteData(const std::string& name, const Bytes& bytes) {
  std::filesystem::path file = data / name;
  WriteFileBytes(file, bytes);
  return file;
}

QListWidget* WindowFixture::list(const char* name) const {
  return window->findChild<QListWidget*>(name);
}

QString WindowFixture::caption(const char* name) const {
  const auto* label = window->findChild<QLabel*>(name);
  return label == nullptr ? QStringLiteral("(no such label)") : label->text();
}

QStringList WindowFixture::rows(const char* name) const {
  QStringList texts;
  const QListWidget* widget = list(name);
  // A list name that is not found gives no rows, the same result as an empty list.
  for (int row = 0; widget != nullptr && row < widget->count(); ++row) {
    texts << widget->item(row)->text();
  }
  return texts;
}

QStringList FolderEntries(const std::filesystem::path& folder) {
  QStringList names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names << QString::fromStdString(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting is what makes the names comparable with a
  // fixed list.
  names.sort();
  return names;
}

QByteArray FileContent(const std::filesystem::path& file) {
  return QByteArray::fromStdString(ReadFileBytes(file));
}

QByteArray AsByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

QJsonObject ListJson(const std::filesystem::path& file) {
  QProcess process;
  process.start(CUTSEQ_PATH, {"list", QString::fromStdString(file.string()), "--json"});
  // The wait, at most 30 seconds, also returns false when the tool cannot be started.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    qWarning() << "cutseq failed:" << process.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  window->activateWindow();
  // A failed QVERIFY returns from this helper only; the calling test runs on, already marked as
  // failed.
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window->windowHandle(), key, modifiers);
}

void ClickRow(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  QVERIFY(item != nullptr);
  // visualItemRect is in viewport coordinates, so the row must be scrolled into view before its
  // centre can be clicked.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

int SelectedRow(const QListWidget* list) {
  // Row by row, as a user sees them highlighted; more than one would be a fault of its own.
  int selected = -1;
  for (int row = 0; row < list->count(); ++row) {
    if (!list->item(row)->isSelected()) continue;
    // With rows 1 and 3 selected, row 1 sets selected to 1 and row 3 then ends the search with -2.
    if (selected >= 0) return -2;
    selected = row;
  }
  return selected;
}

}  // namespace quindle::testing

namespace quindle {

// Sits in LoadOutcome's own namespace so that QCOMPARE finds it by argument-dependent lookup. Even
// fixed texts go through qstrdup, because the receiver frees the result with delete[].
char* toString(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::Shown:
      return qstrdup("Shown");
    case LoadOutcome::Cancelled:
      return qstrdup("Cancelled");
    case LoadOutcome::Failed:
      return qstrdup("Failed");
  }
  return qstrdup("(unknown outcome)");
}

}  // namespace quindle
