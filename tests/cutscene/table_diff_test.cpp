/*
 * Checks the comparison of two cut-scene tables, on whole files and on bare models, by turning the
 * differences into lines of text or by inspecting them as values. Most cases build their bytes
 * from one shared fixture, read them into a model through an in-memory file, and hand file and
 * model together to the comparison, because the model alone does not hold the bytes that no read
 * covers. The expected lists fix the order as well as the wording: cut-scenes by number, then the
 * file length, then uncovered bytes. Later tests use odd tables, random tables and a file whose
 * reads fail.
 */
#include "cutscene/table_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutscene/table_image.h"
#include "cutscene/table_kind.h"
#include "tests/cutscene/table_reading.h"
#include "testsupport/recording_file.h"
#include "testsupport/table_builder.h"
#include "testsupport/table_fixtures.h"

namespace quindle {
namespace {

using ::testing::IsEmpty;
using testing::SampleRecord;
using testing::TableBuilder;

// A table's bytes and how many records are read of them: 44 for a plain table, 30 for a package.
struct Side {
  // Not explicit, so that a case can write {bytes} for a plain table or {bytes, 30} for a package.
  // The count belongs to the reading and not to the bytes: the same bytes may stand on both sides
  // with different counts.
  Side(Bytes tableBytes, int count = kPlainTableRecordCount)
      : bytes(std::move(tableBytes)), recordCount(count) {}
  Bytes bytes;
  int recordCount;
};

// A failed read is reported with ADD_FAILURE, since the fatal GoogleTest macros work only in
// functions that return void. The empty list returned then would equal a case that expects no
// lines, but the recorded failure still fails the test.
std::vector<TableDifference> Differences(const Side& a, const Side& b) {
  const MemoryFile fileA(a.bytes);
  const MemoryFile fileB(b.bytes);
  const CutSceneTable tableA = TableReadFrom(fileA, a.recordCount);
  const CutSceneTable tableB = TableReadFrom(fileB, b.recordCount);
  // Each model has to be paired with the file it was read from: the model tells which places were
  // read, and the file supplies the bytes in between.
  auto differences = CompareTables({fileA, tableA}, {fileB, tableB});
  if (!differences) {
    ADD_FAILURE() << DescribeIoFailure(differences.error());
    return {};
  }
  return differences.value();
}

// Without a naming, objects appear as bare slot numbers, so the expected lines follow from the
// table's bytes alone.
std::vector<std::string> Lines(const std::vector<TableDifference>& differences,
                               const ActorNaming& naming = {}) {
  std::vector<std::string> lines;
  lines.reserve(differences.size());
  for (const TableDifference& difference : differences) {
    lines.push_back(DescribeTableDifference(difference, naming));
  }
  return lines;
}

// Cut-scenes 4 to 44 share an Empty record at 360, cut-scene 1 (two actors) lies at 384 and
// cut-scene 2 (Empty) at 424; cut-scene 3 comes last, at 448, so that it can grow and shrink
// without moving the others. Its default has three actors, and the table ends at 496.
constexpr std::int32_t kSecondRecord = 424;
// The expected lines repeat these offsets as plain numbers, such as 424..447 and 496 -> 520, so a
// change of the layout has to be carried into them by hand.
constexpr std::int32_t kThirdRecord = 448;
constexpr std::size_t kFixtureEnd = 496;

CutSceneRecord Third() { return SampleRecord(3, 3); }  // frames 103, values 3001..3005

// The order of the appends fixes the offsets. The header's 8 bytes and 44 entries of 8 end at 360,
// and a record takes 24 bytes and 8 more for each actor: 360 + 24 = 384, 384 + 40 = 424, 424 + 24
// = 448, 448 + 48 = 496.
TableBuilder Fixture(const CutSceneRecord& third = Third()) {
  TableBuilder table;
  table.SetHeader("CUTSEQ\x01\x02");
  const std::int32_t empty = table.AppendRecord(4, CutSceneRecord{});
  // Only the entries are set here, so 41 cut-scenes share one record of 24 bytes.
  for (int number = 5; number <= kTableEntryCount; ++number) table.SetEntry(number, empty);
  table.AppendRecord(1, SampleRecord(1, 2));
  table.AppendRecord(2, SampleRecord(2, 0));
  table.AppendRecord(3, third);
  return table;
}

// The third record with its changes.
template <typename Change>
Bytes WithThird(Change change) {
  // The change works on a fresh record and the table is built again around it, so a longer actor
  // list also lengthens the file: four actors end at 448 + 24 + 4 * 8 = 504.
  CutSceneRecord third = Third();
  change(third);
  return Fixture(third).bytes();
}

// The builder is taken by value, so patching past its end lengthens this copy and leaves the
// caller's builder alone.
Bytes Appended(TableBuilder table, const Bytes& bytes) {
  return table.Patch(table.size(), bytes).bytes();
}

struct DifferenceCase {
  const char* name;
  Side a;
  Side b;
  std::vector<std::string> lines;
};

std::vector<DifferenceCase> DifferenceCases() {
  const Bytes fixture = Fixture().bytes();
  TableBuilder moved = Fixture();
  moved.AppendRecord(2, SampleRecord(2, 0));  // its old place keeps its bytes, uncovered now
  TableBuilder movedOver = moved;
  // Cut-scene 2 is read from 496 by now and nothing else reads 424..447, so these 24 bytes show up
  // as uncovered ones and not as a changed record.
  movedOver.Patch(kSecondRecord, Bytes(24, 0xEE));
  const Bytes withActor = WithThird([](CutSceneRecord& r) {
    // The count and the list change together: the list supplies the bytes, the count says how many
    // actors are read from them.
    r.actorCount = 4;
    r.actorEntries.push_back({7, -1, 1});
  });
  // Actor count 0 with the three actors' bytes still behind it.
  const Bytes emptied = WithThird([](CutSceneRecord& r) { r.actorCount = 0; });
  // The package's cut-scene 31 lies past everything: read in a plain table, not in a package.
  TableBuilder unread = Fixture();
  const std::int32_t unreadOffset = unread.AppendRecord(31, SampleRecord(31, 1));
  TableBuilder unreadChanged = unread;
  // The frame count starts 2 bytes into the record. 131 is 0x83, and 0x7F in its low byte makes it
  // 127. A plain table reports that field; a package does not read the record and reports byte 498
  // instead.
  unreadChanged.Patch(static_cast<std::size_t>(unreadOffset) + 2, Bytes{0x7F});
  // The file ends 2 bytes into the third record's first value, which then reads as zero.
  Bytes cut = fixture;
  // 454 bytes are left. The actor count at 448 and the frame count at 450 are whole, while 452 and
  // 453 are the first half of values[0].
  cut.resize(kThirdRecord + 6);
  Bytes cutChanged = cut;
  // Byte 453 belongs to a value that reads as zero on both sides, so the models stay equal and
  // only the comparison of bytes can find the change.
  cutChanged.back() ^= 0x10;
  Bytes zeroStretch = Appended(Fixture(), Bytes(40, 0));
  // Every other byte of 32 after the records (offset 496 on) differs.
  Bytes everyOther(32, 0);
  // Offsets 496, 498 and so on to 526 differ. The range ends at its last differing byte, which
  // gives 16 of 31 and not 16 of 32.
  for (std::size_t i = 0; i < everyOther.size(); i += 2) everyOther[i] = 1;
  // Bytes 0 and 17 of the stretch after the records differ, 16 equal bytes between them, and
  // byte 35, 17 equal bytes after that.
  Bytes apart(40, 0);
  // These are bytes 496, 513 and 531. The 16 equal bytes 497..512 are bridged, giving one range
  // with 2 of 18, while the 17 equal bytes 514..530 start a new one.
  apart[0] = apart[17] = apart[35] = 7;
  // A record of nothing but 0x01 bytes, read in place of those zero bytes.
  CutSceneRecord ones;
  // 0x0101 is 257 and 0x01010101 is 16843009. A count of 257 is above 99 and lists no actors, so
  // the record is 24 bytes long and covers 496..519.
  ones.actorCount = ones.frameCount = 0x0101;
  ones.values.fill(0x01010101);
  TableBuilder readOverZeros = Fixture();
  // The zeros go in first so that both files are 536 bytes long; otherwise a line about the file
  // length would join the expected ones.
  readOverZeros.Patch(kFixtureEnd, Bytes(40, 0)).Patch(kFixtureEnd, RecordBytes(ones));
  readOverZeros.SetEntry(5, static_cast<std::int32_t>(kFixtureEnd));
  Bytes zeroStretchChanged = zeroStretch;
  zeroStretchChanged[kFixtureEnd + 20] = 1;

  // A count of 0 or 150 lists no actors, so these three are expected as removed although their
  // bytes are still in the file. Those bytes are the same on both sides, so no line about
  // uncovered bytes follows.
  const std::string removedActors[] = {
      "cut-scene 3: actor 1 removed: frameOffset 30000, objectSlot 21, meshCount 4",
      "cut-scene 3: actor 2 removed: frameOffset 30010, objectSlot 22, meshCount 5",
      "cut-scene 3: actor 3 removed: frameOffset 30020, objectSlot 23, meshCount 6"};
  const std::string addedActors[] = {
      "cut-scene 3: actor 1 added: frameOffset 30000, objectSlot 21, meshCount 4",
      "cut-scene 3: actor 2 added: frameOffset 30010, objectSlot 22, meshCount 5",
      "cut-scene 3: actor 3 added: frameOffset 30020, objectSlot 23, meshCount 6"};

  return {
      {"the same bytes", {fixture}, {fixture}, {}},
      {"the header",
       {fixture},
       {Fixture().SetHeader("CUTSEQ\x01\x03").bytes()},
       {R"(header "CUTSEQ\x01\x02" -> "CUTSEQ\x01\x03")"}},
      // Cut-scenes 31 to 44 are read only in the plain table, from bytes that the package's
      // cut-scenes 4 to 30 read too.
      {"a package against its plain table", {fixture, 30}, {fixture}, {"recordCount 30 -> 44"}},
      {"a record moved, its old bytes left",
       {fixture},
       {moved.bytes()},
       {"cut-scene 2: recordOffset 424 -> 496", "fileLength 496 -> 520"}},
      {"a record moved, its old place overwritten",
       {fixture},
       {movedOver.bytes()},
       {"cut-scene 2: recordOffset 424 -> 496", "fileLength 496 -> 520",
        "uncovered bytes 424..447 differ (all 24)"}},
      {"an entry's second word",
       {fixture},
       {Fixture().SetEntry(2, kSecondRecord, 0xFFFFFFFFu).bytes()},
       {"cut-scene 2: secondWord 0 -> 4294967295"}},
      {"the record's frame count and values",
       {fixture},
       {WithThird([](CutSceneRecord& r) {
         r.frameCount = 150;
         r.values[0] = -1;
         r.values[3] = 7;
       })},
       {"cut-scene 3: frameCount 103 -> 150", "cut-scene 3: values[0] 3001 -> -1",
        "cut-scene 3: values[3] (sound track) 3004 -> 7"}},
      {"an actor count that lists none",
       {fixture},
       {WithThird([](CutSceneRecord& r) { r.actorCount = 150; })},
       {"cut-scene 3: actorCount 3 -> 150", removedActors[0], removedActors[1], removedActors[2]}},
      {"actors changed",
       {fixture},
       {WithThird([](CutSceneRecord& r) {
         // Changes are grouped by actor: both fields of the second one share a line. The lines
         // count actors from 1, the list from 0.
         r.actorEntries[0].frameOffset = -5;
         r.actorEntries[1].objectSlot = 40;
         r.actorEntries[1].meshCount = 9;
       })},
       {"cut-scene 3: actor 1 changed: frameOffset 30000 -> -5",
        "cut-scene 3: actor 2 changed: objectSlot 22 -> 40, meshCount 5 -> 9"}},
      {"an actor added",
       {fixture},
       {withActor},
       {"cut-scene 3: actorCount 3 -> 4",
        "cut-scene 3: actor 4 added: frameOffset 7, objectSlot -1, meshCount 1",
        "fileLength 496 -> 504"}},
      {"an actor removed",
       {withActor},
       {fixture},
       {"cut-scene 3: actorCount 4 -> 3",
        "cut-scene 3: actor 4 removed: frameOffset 7, objectSlot -1, meshCount 1",
        "fileLength 504 -> 496"}},
      {"a cut-scene that became Empty",
       {fixture},
       {emptied},
       {"cut-scene 3: became Empty (actorCount 3 -> 0)", removedActors[0], removedActors[1],
        removedActors[2]}},
      {"a cut-scene that became present",
       {emptied},
       {fixture},
       {"cut-scene 3: became present (actorCount 0 -> 3)", addedActors[0], addedActors[1],
        addedActors[2]}},
      {"bytes after the records",
       {Appended(Fixture(), {1, 2, 3, 4})},
       {Appended(Fixture(), {1, 9, 9, 4})},
       {"uncovered bytes 497..498 differ (all 2)"}},
      {"bytes that only the longer file holds, zero ones too",
       {fixture},
       {Appended(Fixture(), {0, 0, 5})},
       {"fileLength 496 -> 499", "uncovered bytes 496..498 differ (all 3)"}},
      {"every other byte of a stretch",
       {Appended(Fixture(), Bytes(32, 0))},
       {Appended(Fixture(), everyOther)},
       {"uncovered bytes 496..526 differ (16 of 31)"}},
      {"differing bytes near each other and one farther away",
       {Appended(Fixture(), Bytes(40, 0))},
       {Appended(Fixture(), apart)},
       {"uncovered bytes 496..513 differ (2 of 18)", "uncovered byte 531 differs"}},
      {"a byte inside a long stretch of zero bytes",
       {zeroStretch},
       {zeroStretchChanged},
       {"uncovered byte 516 differs"}},
      {"bytes that one file reads where the other holds a stretch of zero bytes",
       {zeroStretch},
       {readOverZeros.bytes()},
       {"cut-scene 5: recordOffset 360 -> 496", "cut-scene 5: became present (actorCount 0 -> 257)",
        "cut-scene 5: frameCount 0 -> 257", "cut-scene 5: values[0] 0 -> 16843009",
        "cut-scene 5: values[1] 0 -> 16843009", "cut-scene 5: values[2] 0 -> 16843009",
        "cut-scene 5: values[3] (sound track) 0 -> 16843009",
        "cut-scene 5: values[4] 0 -> 16843009", "uncovered bytes 496..519 differ (all 24)"}},
      {"a byte of a field that the end of the file cuts",
       {cut},
       {cutChanged},
       {"uncovered byte 453 differs"}},
      {"a record that a package does not read",
       {unread.bytes(), 30},
       {unreadChanged.bytes(), 30},
       {"uncovered byte " + std::to_string(unreadOffset + 2) + " differs"}},
      {"a record that only the plain table reads",
       {unread.bytes(), 30},
       {unreadChanged.bytes()},
       {"recordCount 30 -> 44", "uncovered byte " + std::to_string(unreadOffset + 2) + " differs"}},
      {"the same record read in a plain table",
       {unread.bytes()},
       {unreadChanged.bytes()},
       {"cut-scene 31: frameCount 131 -> 127"}},
  };
}

// Whole lists are compared, so a missing line, an extra one or a wrong order fails the case too.
TEST(CompareTables, EachKindOfDifferenceIsOneLine) {
  for (const DifferenceCase& each : DifferenceCases()) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(Lines(Differences(each.a, each.b)), each.lines);
  }
}

TEST(CompareTables, DifferencesAreValuesWithBothSides) {
  const auto differences = Differences({Fixture().bytes()}, {WithThird([](CutSceneRecord& r) {
                                         r.actorEntries[2].meshCount = -1;
                                         r.values[3] = 12;
                                       })});
  // Fatal, because the checks below index both elements.
  ASSERT_EQ(differences.size(), 2u);
  const auto* soundTrack = std::get_if<FieldChanged>(&differences[0]);
  ASSERT_NE(soundTrack, nullptr);
  EXPECT_EQ(soundTrack->cutScene, 3);
  EXPECT_EQ(soundTrack->field, TableField::Value3);
  EXPECT_EQ(LayoutOf(soundTrack->field).name, "values[3]");
  EXPECT_EQ(soundTrack->a, 3004);
  EXPECT_EQ(soundTrack->b, 12);
  const auto* actor = std::get_if<ActorChanged>(&differences[1]);
  ASSERT_NE(actor, nullptr);
  // The index counts from 0; the text for the same difference would say actor 3.
  EXPECT_EQ(actor->index, 2u);
  EXPECT_EQ(actor->a, (ActorEntry{30020, 23, 6}));
  EXPECT_EQ(actor->b, (ActorEntry{30020, 23, -1}));
}

// The models alone, as the window holds them before and after an edit.
TEST(CompareTableModels, ComparesTheModelsFieldByFieldWithoutTheirBytes) {
  CutSceneTable opened;
  opened.header = "CUTSEQ01";
  opened.recordCount = 30;
  opened.records[0] = SampleRecord(1, 2);
  CutSceneTable edited = opened;
  EXPECT_TRUE(CompareTableModels(opened, edited).empty());

  // The entry of cut-scene 44 is compared although recordCount is 30. It is changed first here,
  // yet its line is expected last, since the order follows the cut-scene numbers.
  edited.entries[43].recordOffset = 1000;
  edited.records[0].actorEntries[0].objectSlot = -1;
  // The list is shortened along with the count, as a reading of the table would give it.
  edited.records[0].actorCount = 1;
  edited.records[0].actorEntries.pop_back();
  edited.records[6] = SampleRecord(7, 1);
  EXPECT_EQ(
      Lines(CompareTableModels(opened, edited)),
      (std::vector<std::string>{
          "cut-scene 1: actorCount 2 -> 1", "cut-scene 1: actor 1 changed: objectSlot 7 -> -1",
          "cut-scene 1: actor 2 removed: frameOffset 10010, objectSlot 8, meshCount 3",
          "cut-scene 7: became present (actorCount 0 -> 1)", "cut-scene 7: frameCount 0 -> 107",
          "cut-scene 7: values[0] 0 -> 7001", "cut-scene 7: values[1] 0 -> 7002",
          "cut-scene 7: values[2] 0 -> 7003", "cut-scene 7: values[3] (sound track) 0 -> 7004",
          "cut-scene 7: values[4] 0 -> 7005",
          "cut-scene 7: actor 1 added: frameOffset 70000, objectSlot 49, meshCount 8",
          "cut-scene 44: recordOffset 0 -> 1000"}));
}

// A removed actor is named from side a and an added one from side b. An actor that keeps its slot
// gets its name from a, and where the slot itself changes the names stand beside the two slot
// numbers.
TEST(DescribeTableDifference, NamesActorsObjectsInTheirOwnTablesVersion) {
  // Side a names slots as version 4 would, side b as version 5; slot 22 has no name in b.
  const ActorNaming naming{[](std::int16_t slot) -> std::optional<std::string> {
                             return slot == -1 ? "None" : "four-" + std::to_string(slot);
                           },
                           [](std::int16_t slot) -> std::optional<std::string> {
                             // A slot without a name is written as its number alone, with no empty
                             // quotes.
                             if (slot == 22) return std::nullopt;
                             // The tab has to come out as the two characters \t, so that a name
                             // cannot break up its line.
                             return slot == -1 ? "None" : "five\t" + std::to_string(slot);
                           }};
  const std::vector<TableDifference> differences{
      ActorChanged{3, 1, {0, 21, 1}, {0, 22, 1}},
      ActorChanged{3, 2, {0, 21, 1}, {5, 21, 1}},
      ActorAdded{3, 3, {7, 40, 0}},
      ActorRemoved{3, 4, {8, -1, 2}},
      ActorAdded{3, 5, {7, 22, 1}},
  };
  EXPECT_EQ(
      Lines(differences, naming),
      (std::vector<std::string>{
          "cut-scene 3: actor 2 changed: objectSlot 21 \"four-21\" -> 22",
          "cut-scene 3: actor 3 \"four-21\" changed: frameOffset 0 -> 5",
          R"(cut-scene 3: actor 4 "five\t40" added: frameOffset 7, objectSlot 40, meshCount 0)",
          "cut-scene 3: actor 5 \"None\" removed: frameOffset 8, objectSlot -1, meshCount 2",
          "cut-scene 3: actor 6 added: frameOffset 7, objectSlot 22, meshCount 1",
      }));
}

TEST(CompareTables, EveryOddTableIsTheSameAsItself) {
  for (const testing::NamedTable& table : testing::OddTables()) {
    SCOPED_TRACE(table.name);
    // Tables marked packageOnly are compared with 30 records alone; the others are compared with
    // both counts.
    if (!table.packageOnly) {
      EXPECT_THAT(Lines(Differences({table.bytes}, {table.bytes})), IsEmpty());
    }
    EXPECT_THAT(Lines(Differences({table.bytes, 30}, {table.bytes, 30})), IsEmpty());
  }
}

// Every byte of a table is either read into the model or uncovered. So a file with one byte
// changed differs: by exactly that byte where no read covers it, and otherwise by the model
// alone, since every read then covers the same places.
TEST(CompareTables, AnyOneChangedByteIsFoundAndPlaced) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const Bytes original = testing::RandomTable(seed);
    const MemoryFile originalFile(original);
    const CutSceneTable originalTable = TableReadFrom(originalFile, 44);
    // The runs come from the unchanged table and serve as an independent answer to whether a
    // position is read.
    const std::vector<UncoveredRun> runs = UncoveredRuns(originalFile, originalTable).value();
    for (std::size_t position = 0; position < original.size(); ++position) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", byte " + std::to_string(position));
      Bytes bytes = original;
      bytes[position] ^= 0x01;  // never the sign of an offset: every read still succeeds
      const MemoryFile changedFile(std::move(bytes));
      const CutSceneTable changedTable = TableReadFrom(changedFile, 44);
      const auto differences =
          CompareTables({originalFile, originalTable}, {changedFile, changedTable}).value();
      ASSERT_FALSE(differences.empty());
      const bool inARun = std::any_of(runs.begin(), runs.end(), [&](const UncoveredRun& run) {
        return position >= run.offset && position < run.offset + run.bytes.size();
      });
      const bool anyRange = std::any_of(
          differences.begin(), differences.end(),
          [](const TableDifference& d) { return std::holds_alternative<UncoveredBytesDiffer>(d); });
      if (anyRange) {
        // A range has to be the one and only difference, and exactly one byte wide.
        ASSERT_EQ(differences.size(), 1u);
        const auto& range = std::get<UncoveredBytesDiffer>(differences[0]);
        EXPECT_EQ(range.first, position);
        EXPECT_EQ(range.last, position);
      } else {
        EXPECT_FALSE(inARun) << "an uncovered byte was taken for a read one";
      }
    }
  }
}

TEST(CompareTables, AFailedReadOfEitherFileIsTheComparisonsFailure) {
  const Bytes bytes = Appended(Fixture(), {1, 2, 3});  // uncovered bytes that must be read
  // The model is read beforehand from a file that works, so the failure can come only from the
  // comparison's own reads.
  const CutSceneTable table = TableReadFrom(MemoryFile(bytes), 44);
  const MemoryFile good(bytes);
  for (const bool failingA : {true, false}) {
    SCOPED_TRACE(failingA ? "a fails" : "b fails");
    const testing::RecordingFile failing(bytes, 0);
    // Both sides get the same model, so no difference between models could hide the failure. The
    // side that fails alternates, since either file's error has to reach the caller with its code
    // and path.
    const auto compared = failingA ? CompareTables({failing, table}, {good, table})
                                   : CompareTables({good, table}, {failing, table});
    ASSERT_FALSE(compared.has_value());
    EXPECT_EQ(compared.error().code, IoError::Failed);
    EXPECT_EQ(compared.error().path, "table.bin");
  }
}

}  // namespace
}  // namespace quindle
