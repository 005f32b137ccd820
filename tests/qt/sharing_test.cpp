// Edits of tables whose bytes several parts read, made in the window as a user makes them: the
// table opened, the edit typed into the form (or an actor added with Insert), the question about
// the sharers answered, Ctrl+S pressed. The saved bytes are judged by a reading of their own
// against the bytes before the edit: every part the user did not edit, or that the question did
// not name where the edit changed it together, reads what it read before.

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "cutscene/table_image.h"
#include "cutscene/table_kind.h"
#include "fuzz/edit_rule.h"
#include "qt/edit_form_dialog.h"
#include "tests/qt/qt_suites.h"
#include "tests/qt/real_dialogs.h"
#include "tests/qt/window_fixture.h"
#include "testsupport/sparse_bytes.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// The gestures of the cases: Insert on the cut-scene list, or a number typed into a field of the
// cut-scene's form or of its first actor's form.
enum class Gesture { AddActor, FrameCount, Value0, FirstFrameOffset };

// The question's buttons, in the order the window offers them.
constexpr std::size_t kChangeTogether = 0;
constexpr std::size_t kOwnCopy = 1;

struct Step {
  Gesture gesture;
  std::int32_t value = 0;
  // What the question must say of the sharers; none: no question is asked.
  std::optional<QString> named;
  std::size_t answer = kChangeTogether;
  bool refused = false;  // the chosen answer is refused, and nothing changes
  // What the edit may change besides cut-scene 1: the parts the question named, where they are
  // changed together, and the entries that point at a record that moved. A table too short for
  // its offset table is laid out anew, which may change every entry.
  std::vector<int> cutScenes;
  std::vector<int> entries;
  std::vector<int> movedEntries;
};

struct SharingCase {
  const char* name;
  Bytes table;
  std::vector<Step> steps;
  bool endsAsOpened = false;  // the last step gives back the table's own bytes
  bool listed = false;        // the listing shows cut-scene 1 alone with the actor added
};

std::vector<SharingCase> Cases() {
  TableBuilder allAtTheEnd;
  allAtTheEnd.SetHeader("CUTSEQ01");
  for (int k = 1; k <= kTableEntryCount; ++k) allAtTheEnd.SetEntry(k, 360);

  // Cut-scene 1's record at 16 reads entry 2 as its frame count and values[0].
  TableBuilder overEntry2;
  overEntry2.SetHeader("CUTSEQ01").SetEntry(1, 16).SetEntry(2, 360);
  for (int k = 3; k <= kTableEntryCount; ++k) overEntry2.SetEntry(k, 400);
  overEntry2.Patch(360,
                   RecordBytes(RecordWithValues(2, 9, {1, 2, 3, 4, 5}, {{11, 3, 1}, {12, 4, 2}})));
  overEntry2.Patch(400, RecordBytes(RecordWithValues(0, 0, {}, {})));

  // Cut-scene 2's record starts at cut-scene 1's first actor: its count is that actor's frame
  // offset, and its one actor lies at 408.
  TableBuilder atFirstActor;
  atFirstActor.SetHeader("CUTSEQ01").SetEntry(1, 360).SetEntry(2, 384);
  for (int k = 3; k <= kTableEntryCount; ++k) atFirstActor.SetEntry(k, 416);
  atFirstActor.Patch(360,
                     RecordBytes(RecordWithValues(2, 9, {1, 2, 3, 4, 5}, {{1, 3, 1}, {12, 4, 2}})));
  atFirstActor.Patch(408, ActorEntryBytes({77, 5, 2}));
  atFirstActor.Patch(416, RecordBytes(RecordWithValues(0, 0, {}, {})));

  // Cut-scene 1's record at 4: its values[0] is its own entry's record offset.
  TableBuilder overItsOwnEntry;
  overItsOwnEntry.SetHeader(std::string_view("CUTS\0\0\0\0", 8)).SetEntry(1, 4);
  for (int k = 2; k <= kTableEntryCount; ++k) overItsOwnEntry.SetEntry(k, 360);
  overItsOwnEntry.Patch(360, RecordBytes(RecordWithValues(0, 0, {}, {})));

  // Cut-scene 2 reads the end of the file, where cut-scene 1's record would grow; cut-scenes 3 to
  // 44 read the header and entry 1 as their record.
  TableBuilder growingAtTheEnd;
  growingAtTheEnd.SetHeader("CUTSEQ01").SetEntry(1, 360).SetEntry(2, 392);
  growingAtTheEnd.Patch(360, RecordBytes(RecordWithValues(1, 5, {1, 2, 3, 4, 5}, {{7, 2, 1}})));

  // The offset table cut by the end of the file: entry 37 lies partly past it.
  TableBuilder offsetTableCut;
  offsetTableCut.SetHeader("CUTSEQ01").SetEntry(1, 400).SetEntry(37, 336).Resize(298);

  std::vector<int> threeTo44;
  for (int k = 3; k <= kTableEntryCount; ++k) threeTo44.push_back(k);
  const QString namesEntry2 = "with cut-scene 2 and entry 2 of the offset table.";
  return {
      {"all 44 entries at the end of the file",
       allAtTheEnd.bytes(),
       {{Gesture::AddActor,
         0,
         "Cut-scenes 2 to 44 read the same record.",
         kOwnCopy,
         false,
         {},
         {},
         {1}}},
       false,
       true},
      {"a record over entry 2, changed together",
       overEntry2.bytes(),
       {{Gesture::FrameCount, 1, namesEntry2, kChangeTogether, false, {2}, {2}, {}},
        {Gesture::FrameCount, 0, namesEntry2, kChangeTogether, false, {2}, {2}, {}}},
       true,
       false},
      {"a record that starts at another's first actor, changed together",
       atFirstActor.bytes(),
       {{Gesture::FirstFrameOffset, 0, "with cut-scene 2.", kChangeTogether, false, {2}, {}, {}},
        {Gesture::FirstFrameOffset, 1, "with cut-scene 2.", kChangeTogether, false, {2}, {}, {}}},
       true,
       false},
      {"a record over its own entry, changed together refused, then a copy of its own",
       overItsOwnEntry.bytes(),
       {{Gesture::Value0,
         100,
         "Changing them together is refused",
         kChangeTogether,
         true,
         {},
         {},
         {}},
        {Gesture::Value0, 100, "with entry 1 of the offset table.", kOwnCopy, false, {}, {}, {1}}},
       false,
       false},
      {"an entry at the end of the file, where a record grows",
       growingAtTheEnd.bytes(),
       {{Gesture::AddActor,
         0,
         "A copy of its own would change them too, and is refused.",
         kOwnCopy,
         true,
         {},
         {},
         {}},
        {Gesture::AddActor,
         0,
         "Moving it changes what cut-scenes 3 to 44 read.",
         kChangeTogether,
         false,
         threeTo44,
         {},
         {1}}},
       false,
       false},
      {"an offset table cut by the end of the file",
       offsetTableCut.bytes(),
       {{Gesture::FrameCount, 7, std::nullopt, kChangeTogether, false, {}, {}, {}}},
       false,
       false},
      {"an empty file given a frame count",
       {},
       {{Gesture::FrameCount, 7, std::nullopt, kChangeTogether, false, {}, {}, {}}},
       false,
       false},
  };
}

// What the step's gesture makes of record, as the user means it.
CutSceneRecord Edited(CutSceneRecord record, const Step& step) {
  switch (step.gesture) {
    case Gesture::AddActor:
      record.actorEntries.push_back({0, -1, 1});  // a new actor: no object, one mesh
      record.actorCount = static_cast<std::int16_t>(record.actorEntries.size());
      break;
    case Gesture::FrameCount:
      record.frameCount = static_cast<std::int16_t>(step.value);
      break;
    case Gesture::Value0:
      record.values[0] = step.value;
      break;
    case Gesture::FirstFrameOffset:
      record.actorEntries.at(0).frameOffset = step.value;
      break;
  }
  return record;
}

Bytes FileBytes(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  return Bytes(bytes.begin(), bytes.end());
}

// What "cutseq list FILE --json" prints for file.
// Where the entries and records that "cutseq list --json" gives differ from the rule's reading of
// bytes, as a line; empty where they agree.
QString Disagreement(const QJsonObject& listed, const Bytes& bytes) {
  const edit_rule::Content content(WholeContent(bytes));
  const edit_rule::Reading reading = edit_rule::Read(content, kPlainTableRecordCount);
  const QJsonArray entries = listed["entries"].toArray();
  const QJsonArray records = listed["records"].toArray();
  if (reading.failed || entries.size() != kTableEntryCount ||
      records.size() != static_cast<qsizetype>(reading.records.size())) {
    return "the listing does not hold 44 entries and records";
  }
  for (int k = 0; k < kTableEntryCount; ++k) {
    const QJsonObject entry = entries[k].toObject();
    const TableEntry& read = reading.entries[static_cast<std::size_t>(k)];
    if (entry["recordOffset"].toInteger() != read.recordOffset ||
        entry["secondWord"].toInteger() != read.secondWord) {
      return QString("entry %1 differs").arg(k + 1);
    }
  }
  for (int k = 0; k < records.size(); ++k) {
    const QJsonObject record = records[k].toObject();
    const CutSceneRecord& read = reading.records[static_cast<std::size_t>(k)];
    bool same = record["actorCount"].toInt() == read.actorCount &&
                record["frameCount"].toInt() == read.frameCount;
    const QJsonArray values = record["values"].toArray();
    for (std::size_t v = 0; v < read.values.size(); ++v) {
      same = same && values[static_cast<qsizetype>(v)].toInteger() == read.values[v];
    }
    const QJsonArray actors = record["actors"].toArray();
    same = same && actors.size() == static_cast<qsizetype>(read.actorEntries.size());
    for (qsizetype a = 0; same && a < actors.size(); ++a) {
      const QJsonObject actor = actors[a].toObject();
      const ActorEntry& readActor = read.actorEntries[static_cast<std::size_t>(a)];
      same = actor["frameOffset"].toInt() == readActor.frameOffset &&
             actor["objectSlot"].toInt() == readActor.objectSlot &&
             actor["meshCount"].toInt() == readActor.meshCount;
    }
    if (!same) return QString("cut-scene %1 differs").arg(k + 1);
  }
  return {};
}

}  // namespace

class SharingTest : public QObject {
  Q_OBJECT

 private:
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    PressKey(fixture_->window.get(), key, modifiers);
  }

  // Types value into field index of the form that F2 opens, and takes it with Return.
  void TypeIntoForm(std::size_t index, std::int32_t value) {
    DialogScript script;
    script.Then<EditFormDialog>([&](EditFormDialog* form) {
      auto* field = qobject_cast<QLineEdit*>(form->editor(index));
      QVERIFY(field != nullptr);
      // The form opens at its first field; Tab goes from field to field, selecting its text.
      QVERIFY(QTest::qWaitFor([&] { return form->editor(0)->hasFocus(); }));
      for (std::size_t tab = 0; tab < index; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      QVERIFY(field->hasFocus());
      QTest::keyClicks(field, QString::number(value));
      QVERIFY2(form->reason(index)->text().isEmpty(), qPrintable(form->reason(index)->text()));
      QTest::keyClick(field, Qt::Key_Return);
    });
    Press(Qt::Key_F2);
    Finish(script);
  }

  // Makes the step's edit of cut-scene 1, which is selected, with the keyboard.
  void Make(const Step& step) {
    auto* actors = fixture_->list("Actors");
    switch (step.gesture) {
      case Gesture::AddActor:
        Press(Qt::Key_Insert);
        break;
      case Gesture::FrameCount:
        TypeIntoForm(0, step.value);
        break;
      case Gesture::Value0:
        TypeIntoForm(2, step.value);
        break;
      case Gesture::FirstFrameOffset:
        if (!actors->hasFocus()) Press(Qt::Key_Tab);
        QVERIFY(actors->hasFocus());
        if (SelectedRow(actors) != 0) Press(Qt::Key_Down);
        QCOMPARE(SelectedRow(actors), 0);
        TypeIntoForm(2, step.value);
        break;
    }
  }

  std::unique_ptr<WindowFixture> fixture_;

 private slots:
  void cleanup() { fixture_.reset(); }

  void editsChangeOnlyWhatWasEditedOrWhatTheQuestionNamed_data() {
    QTest::addColumn<int>("index");
    const std::vector<SharingCase> cases = Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      QTest::newRow(cases[i].name) << static_cast<int>(i);
    }
  }

  void editsChangeOnlyWhatWasEditedOrWhatTheQuestionNamed() {
    QFETCH(int, index);
    const SharingCase sharing = Cases().at(static_cast<std::size_t>(index));
    fixture_ = std::make_unique<WindowFixture>();
    fixture_->UseSampleObjectIds();
    const fs::path table = fixture_->WriteData("cutseq.bin", sharing.table);
    fixture_->dialog.Answer(table);
    QCOMPARE(fixture_->Show(), QString());
    Press(Qt::Key_Down);
    QCOMPARE(fixture_->list("CutSceneList")->currentRow(), 0);

    for (std::size_t number = 0; number < sharing.steps.size(); ++number) {
      const Step& step = sharing.steps[number];
      const QString trace = QString("step %1: ").arg(number + 1);
      const Bytes before = FileBytes(table);
      const edit_rule::Content beforeContent(WholeContent(before));
      const edit_rule::Reading beforeReading =
          edit_rule::Read(beforeContent, kPlainTableRecordCount);
      QVERIFY(!beforeReading.failed);
      const std::size_t shown = fixture_->messages.messages().size();
      fixture_->messages.Press(step.answer);
      Make(step);
      if (QTest::currentTestFailed()) return;

      const auto& messages = fixture_->messages.messages();
      std::vector<ScriptedMessages::Message> questions;
      for (std::size_t m = shown; m < messages.size(); ++m) {
        if (!messages[m].buttons.isEmpty()) questions.push_back(messages[m]);
      }
      if (step.named) {
        QVERIFY2(questions.size() == 1, qPrintable(trace + "one question expected"));
        QVERIFY2(questions[0].text.contains(*step.named),
                 qPrintable(trace + questions[0].text + "\ndoes not say: " + *step.named));
      } else {
        QVERIFY2(
            questions.empty(),
            qPrintable(trace + "asked: " + (questions.empty() ? QString() : questions[0].text)));
        // An unused answer would be taken by a later question.
        fixture_->messages.Press(step.answer);
      }

      if (step.refused) {
        QVERIFY(messages.size() > shown + 1);
        QVERIFY2(messages.back().text.startsWith("The change was not made."),
                 qPrintable(messages.back().text));
        QCOMPARE(fixture_->window->windowTitle(), QString("Cutseq editor"));
        QCOMPARE(FileContent(table), AsByteArray(before));
        continue;
      }
      QCOMPARE(fixture_->window->windowTitle(), QString("*Cutseq editor"));
      Press(Qt::Key_S, Qt::ControlModifier);
      QCOMPARE(fixture_->window->windowTitle(), QString("Cutseq editor"));

      edit_rule::Allowance allowed;
      allowed.number = 1;
      allowed.typed = Edited(beforeReading.records.at(0), step);
      allowed.cutScenes = step.cutScenes;
      allowed.entries = step.entries;
      allowed.movedEntries = step.movedEntries;
      allowed.laidOut = before.size() < static_cast<std::size_t>(kHeaderAndOffsetTableLength);
      const Bytes after = FileBytes(table);
      const std::vector<std::string> breaches = edit_rule::Breaches(
          WholeContent(before), WholeContent(after), kPlainTableRecordCount, allowed);
      QString broken;
      for (const std::string& breach : breaches) broken += "\n" + QString::fromStdString(breach);
      QVERIFY2(breaches.empty(), qPrintable(trace + broken));
    }
    if (sharing.endsAsOpened) QCOMPARE(FileContent(table), AsByteArray(sharing.table));
    // The tool reads the saved file as the rule's reading does.
    const QJsonObject listed = ListJson(table);
    const QString disagreement = Disagreement(listed, FileBytes(table));
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    if (sharing.listed) {
      // Cut-scene 1 alone has the new actor; the others stay Empty.
      const QJsonArray records = ListJson(table)["records"].toArray();
      QCOMPARE(records.size(), kTableEntryCount);
      const QJsonObject first = records[0].toObject();
      QCOMPARE(first["actorCount"].toInt(), 1);
      const QJsonObject actor = first["actors"].toArray()[0].toObject();
      QCOMPARE(actor["frameOffset"].toInt(), 0);
      QCOMPARE(actor["objectSlot"].toInt(), -1);
      QCOMPARE(actor["meshCount"].toInt(), 1);
      for (int row = 1; row < records.size(); ++row) {
        const QJsonObject record = records[row].toObject();
        QVERIFY2(record["actorCount"].toInt() == 0 && record["actors"].toArray().isEmpty(),
                 qPrintable(QString("cut-scene %1 is not Empty").arg(row + 1)));
      }
    }
  }
};

QUINDLE_QT_SUITE(SharingTest);

}  // namespace quindle::testing
#include "sharing_test.moc"
