/*
 * Builds the surroundings that window tests run in and reads back what the window shows. A
 * WindowFixture puts a window over an in-memory store and scripted dialogs; its helpers write
 * sample files into the data folder, name the object-ID file in the store and queue the table's
 * path as the dialog's next answer. The sample table and object names are made to fit each other,
 * so that a test can predict rows and captions. The remaining functions look up widgets by name,
 * click rows and turn files and outcomes into comparable values.
 */
#include "tests/ui/window_fixture.h"

#include <QLabel>

#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "testsupport/memory_registry.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {

// Notes the filter and file name the caller had set before the answer replaces the name. When the
// script has run out, the name is cleared, which reads as a cancel, and QFAIL returns before the
// empty queue is touched.
void ScriptedFileDialog::ShowOpen() {
  shown_.push_back({filter_, fileName_});
  if (answers_.empty()) {
    fileName_.clear();
    QFAIL("the file dialog was shown more often than the test expected");
  }
  fileName_ = answers_.front();
  answers_.pop_front();
}

std::string StoredValue(RegistryApi& store, const std::string& subKey,
                        const std::string& valueName) {
  HKEY key = 0;
  if (store.RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "(missing)";
  }
  std::string data(256, '\0');
  auto size = static_cast<std::uint32_t>(data.size());
  // Size goes in as the room available and comes out as the length of the value, to which the text
  // is then cut.
  const LONG status = store.RegQueryValueExA(key, valueName, nullptr, nullptr,
                                             reinterpret_cast<std::uint8_t*>(data.data()), &size);
  store.RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "(missing)";
  data.resize(size);
  return data;
}

std::string SampleObjectIdFile() {
  ObjectIdFileContent content;
  // Names are indexed by version minus one, so version 4 is at index 3 and version 5 at index 4.
  auto& version4 = content.objectNames[4 - 1];
  auto& version5 = content.objectNames[5 - 1];
  version4.resize(kObjectSlotCount);
  version5.resize(kObjectSlotCount);
  version4[0] = "Lara4";
  version4[1] = "Guerard4";
  version4[500] = "Last4";
  version5[0] = "Lara5";
  version5[1] = "Gu\xe9rard5";
  version5[500] = "Last5";
  return ObjectIdFileBytes(content);
}

namespace {

// The count and the entries are given separately, so a record can claim more actors than it has.
// The sound track lands in values[3]; the other values are fillers.
CutSceneRecord Record(std::int16_t actorCount, std::int16_t frameCount, std::int32_t soundTrack,
                      std::vector<ActorEntry> actors) {
  CutSceneRecord record;
  record.actorCount = actorCount;
  record.frameCount = frameCount;
  record.values = {1, 2, 3, soundTrack, 5};
  record.actorEntries = std::move(actors);
  return record;
}

}  // namespace

Bytes SampleTable() {
  TableBuilder table;
  // The length is given because the header starts with zero bytes, which would otherwise end the
  // string at once.
  table.SetHeader(std::string("\0\0Q<b>\x81\n", 8));
  // ActorEntry: frameOffset, objectSlot, meshCount.
  table.AppendRecord(1, Record(3, 120, 12, {{250, 0, 2}, {-7, -1, -3}, {0, 500, 0}}));
  table.AppendRecord(2, Record(0, 5, -1, {}));
  // This record and the next have counts of -3 and 150 with no entries behind them.
  table.AppendRecord(3, Record(-3, -2, -5, {}));
  table.AppendRecord(4, Record(150, 9, 0, {}));
  // Covers a slot without a name (7), one beyond the name table (900) and a named one (1).
  table.AppendRecord(5, Record(3, 64, 7, {{10, 7, 1}, {20, 900, 4}, {30, 1, 5}}));
  table.AppendRecord(30, Record(1, 30, 30, {{300, 1, 1}}));
  table.AppendRecord(44, Record(2, 44, 44, {{440, 500, 44}, {441, 0, 45}}));
  return table.bytes();
}

WindowFixture::WindowFixture(const std::filesystem::path& programFolder)
    : store(std::make_unique<MemoryRegistry>()) {
  // The window is declared last in the fixture, so it is destroyed before the store and dialogs it
  // was given.
  window = std::make_unique<Quindle_Frm>(*store, dialog, messages,
                                         programFolder.empty() ? program.path() : programFolder);
  messages.WatchWindow(window.get());
}

// A failing QCOMPARE returns from this helper only; the calling test goes on.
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

// A list that doesn't exist gives no rows, just like an empty one.
QStringList WindowFixture::rows(const char* name) const {
  QStringList texts;
  const QListWidget* widget = list(name);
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
  // Directory iteration has no fixed order, so comparisons need the sort.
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

void ClickRow(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  QVERIFY(item != nullptr);
  // The click goes to a position in the viewport, so a row scrolled out of sight would be missed.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

}  // namespace quindle::testing

namespace quindle {

// QCOMPARE frees the text with delete[], hence qstrdup. It finds this overload through the
// namespace of LoadOutcome.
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
