/*
 * Checks the editing of cut-scene records, first as plain functions from one record to another,
 * then through an editor that writes them into a table's bytes. An edit goes through the editor in
 * steps: a changed record is derived from the current one, a plan tells whether it moves and who
 * shares its bytes, and applying it with a chosen way of sharing gives an outcome or a refusal.
 * The tests then rebuild the bytes, compare them with a hand-made expectation or a rule about
 * which bytes may change, and read them back against the model. Undoing has to return the opened
 * bytes exactly.
 */
#include "cutscene/table_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "cutscene/table_kind.h"
#include "fuzz/edit_rule.h"
#include "tests/cutscene/table_reading.h"
#include "testsupport/sparse_bytes.h"
#include "testsupport/table_builder.h"
#include "testsupport/table_fixtures.h"

namespace quindle {
namespace {

using testing::RecordOf;
using testing::SampleRecord;
using testing::SampleTable;
using testing::TableBuilder;

// The in-memory file is a local that is gone once the editor is returned, so later builds must not
// depend on this object still being there.
TableEditor Open(const Bytes& bytes, int recordCount = kPlainTableRecordCount) {
  const MemoryFile file(bytes);
  return TableEditor::Open(file, TableReadFrom(bytes, recordCount)).value();
}

// Gives the built table as one run of bytes. A failed build is recorded as a test failure, and the
// empty result keeps the caller going until its own checks.
Bytes Flat(const TableEditor& editor) {
  const auto built = editor.Built();
  if (!built) {
    ADD_FAILURE() << DescribeBuildFailure(built.error());
    return {};
  }
  return FlatBytes(built.value()).value();
}

// Expects the built table to read back as the editor's model.
void ExpectBuiltReadsAsModel(const TableEditor& editor) {
  // The model and the bytes are two descriptions of one table, and an edit updates both. Reading
  // the built bytes again, with the same record count as the editor, shows at once where they
  // drift apart.
  const Bytes built = Flat(editor);
  EXPECT_EQ(built.size(), editor.fileLength());
  const CutSceneTable reread = TableReadFrom(built, editor.table().recordCount);
  EXPECT_EQ(reread.header, editor.table().header);
  EXPECT_EQ(reread.entries, editor.table().entries);
  EXPECT_EQ(reread.records, editor.table().records);
}

// Cut-scenes are numbered from 1, the entries from 0. The offset is the editor's current one:
// after an edit that moved the record this gives the new place, so tests that need the old place
// take it before applying.
std::size_t Offset(const TableEditor& editor, int number) {
  return static_cast<std::size_t>(editor.table().entries[number - 1].recordOffset);
}

TEST(RecordEdits, EachKindOfEditGivesTheRecordItsNewFieldsAndKeepsItsActorListInStep) {
  // The edits return new records and leave this one as it is, so each check below starts from the
  // same two actors.
  const CutSceneRecord record = RecordOf(2, 120, 12, {{250, 0, 2}, {-7, -1, -3}});
  EXPECT_EQ(WithRecordField(record, TableField::FrameCount, -5).frameCount, -5);
  EXPECT_EQ(WithRecordField(record, TableField::Value3, 99).soundTrack(), 99);
  EXPECT_EQ(WithRecordField(record, TableField::Value0, -1).values[0], -1);
  EXPECT_EQ(WithActorField(record, 1, TableField::ObjectSlot, 8).actorEntries[1].objectSlot, 8);
  EXPECT_EQ(WithActorField(record, 0, TableField::MeshCount, 4).actorEntries[0].meshCount, 4);
  EXPECT_EQ(WithActorField(record, 0, TableField::FrameOffset, 7).actorEntries[0].frameOffset, 7);

  // The position is where the new actor will stand, so 1 puts it between the two; a position equal
  // to the number of actors would append it.
  const CutSceneRecord added = WithActorAdded(record, 1).value();
  EXPECT_EQ(added.actorCount, 3);
  EXPECT_EQ(added.actorEntries, (std::vector<ActorEntry>{{250, 0, 2}, kNewActor, {-7, -1, -3}}));
  const CutSceneRecord removed = WithActorRemoved(record, 0);
  EXPECT_EQ(removed.actorCount, 1);
  EXPECT_EQ(removed.actorEntries, (std::vector<ActorEntry>{{-7, -1, -3}}));
  EXPECT_EQ(WithActorRemoved(removed, 0).actorCount, 0);  // the last actor gone: Empty
  // The position names the first of two neighbours, here actors 0 and 1.
  EXPECT_EQ(WithActorsSwapped(record, 0).actorEntries,
            (std::vector<ActorEntry>{{-7, -1, -3}, {250, 0, 2}}));

  // A count of 0 is no obstacle to adding: the record gets its first actor and is no longer Empty.
  const CutSceneRecord empty = RecordOf(0, 5, -1);
  const CutSceneRecord first = WithActorAdded(empty, 0).value();
  EXPECT_EQ(first.actorCount, 1);
  EXPECT_EQ(first.actorEntries, std::vector<ActorEntry>{kNewActor});
}

// Counts from 0 to 98 have room for one more actor. At 99 the list is full, and counts of 100 and
// up or below zero list no actors at all, so there is no list to extend; the two refusals are
// worded differently.
TEST(RecordEdits, AnActorIsAddedOnlyWhereTheCountListsActorsAndHasRoom) {
  const struct {
    std::int16_t count;
    const char* reason;
  } cases[] = {
      {99, "it has 99 actors, the most that is read"},
      {100, "its actor count, 100, lists no actors"},
      {150, "its actor count, 150, lists no actors"},
      {-3, "its actor count, -3, lists no actors"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.count);
    const CutSceneRecord record = SampleRecord(1, each.count);
    const auto added = WithActorAdded(record, 0);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(DescribeActorAddRefusal(added.error()), each.reason);
  }
  // The last case that is accepted: 98 actors become 99, with the new one at position 98, the end
  // of the list.
  EXPECT_TRUE(WithActorAdded(SampleRecord(1, 98), 98).has_value());
}

// The numbers are one step outside their fields: 16 bits hold -32768 to 32767 and 32 bits end at
// 2147483647. The record offset belongs to the offset table and not to a record, so it is refused
// whatever its value. An actor position past the list is a different exception.
TEST(RecordEdits, AValueOutsideItsFieldIsNoEditOfARecord) {
  const CutSceneRecord record = SampleRecord(1, 1);
  EXPECT_THROW(WithRecordField(record, TableField::FrameCount, 32768), std::invalid_argument);
  EXPECT_THROW(WithActorField(record, 0, TableField::MeshCount, -32769), std::invalid_argument);
  EXPECT_THROW(WithActorField(record, 0, TableField::FrameOffset, 2147483648),
               std::invalid_argument);
  EXPECT_THROW(WithRecordField(record, TableField::RecordOffset, 4), std::invalid_argument);
  EXPECT_THROW(WithActorField(record, 1, TableField::MeshCount, 1), std::out_of_range);
}

// Three or more numbers in a row become a range and two stay a pair, so 4, 7, 8, 9, 12 reads as
// "4, 7 to 9 and 12" and 2, 3 as "2 and 3". The header and the entries follow the cut-scenes.
TEST(Sharers, AreNamedWithRunsOfCutScenesAsRanges) {
  const struct {
    Sharers sharers;
    const char* text;
  } cases[] = {
      {{{4}, false, {}}, "cut-scene 4"},
      {{{4, 5}, false, {}}, "cut-scenes 4 and 5"},
      {{{4, 7, 8, 9, 12}, false, {}}, "cut-scenes 4, 7 to 9 and 12"},
      {{{}, true, {}}, "the header"},
      {{{}, false, {2}}, "entry 2 of the offset table"},
      {{{3, 4, 5, 6}, true, {2, 3}},
       "cut-scenes 3 to 6, the header and entries 2 and 3 of the offset table"},
  };
  for (const auto& each : cases) EXPECT_EQ(DescribeSharers(each.sharers), each.text);
}

// A table of three records one after another, each with actors, so that none has room to grow.
TableBuilder Packed() {
  // Each record takes 24 + 2 * 8 = 40 bytes, so they lie at 360, 400 and 440 and the file ends at
  // 480. The entries of cut-scenes 4 to 44 stay at 0, which makes these cut-scenes read the header
  // as their record.
  TableBuilder builder;
  builder.SetHeader("PACKED01");
  for (int number = 1; number <= 3; ++number) builder.AppendRecord(number, SampleRecord(number, 2));
  return builder;
}

// bytes with record's bytes written at offset, grown where they reach past the end.
Bytes WithRecordAt(Bytes bytes, std::size_t offset, const CutSceneRecord& record) {
  // Bytes between the old end and the record become zero when the copy is lengthened, as they
  // would read past the end of a file.
  const Bytes written = RecordBytes(record);
  if (bytes.size() < offset + written.size()) bytes.resize(offset + written.size());
  std::copy(written.begin(), written.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// bytes with entry number pointing at offset.
Bytes WithEntryAt(Bytes bytes, int number, std::size_t offset) {
  // Entry number starts at 8 + 8 * (number - 1), so entry 3 is at 24. Its second word, the other
  // four bytes, is kept.
  little_endian::PutInt32(bytes, 8 + 8 * static_cast<std::size_t>(number - 1),
                          static_cast<std::int32_t>(offset));
  return bytes;
}

// The stretch has to lie within the bytes: unlike WithRecordAt, this does not lengthen them.
Bytes WithZeros(Bytes bytes, std::size_t offset, std::size_t count) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, std::uint8_t{0});
  return bytes;
}

TEST(TableEditor, AFieldEditChangesOnlyTheFieldsBytesAndUndoesToTheOriginal) {
  const Bytes original = Packed().bytes();
  TableEditor editor = Open(original);
  const std::size_t second = Offset(editor, 2);
  const CutSceneRecord record = WithRecordField(editor.table().record(2), TableField::Value3, 77);

  const EditPlan plan = editor.Plan(2, record);
  // The record changes, stays in its place and shares no byte, so there is nothing to ask.
  EXPECT_EQ(plan, (EditPlan{true, false, {}, {}, {}, {}}));
  // OwnCopy makes no copy here: without sharers the record is written where it lies.
  const auto outcome = editor.Apply(2, record, SharedEdit::OwnCopy);
  ASSERT_TRUE(outcome) << DescribeEditFailure(outcome.error());
  EXPECT_FALSE(outcome->moved);
  EXPECT_EQ(editor.table().record(2).soundTrack(), 77);
  ExpectBuiltReadsAsModel(editor);
  Bytes expected = original;
  // values[3] lies 4 + 3 * 4 = 16 bytes into the record, at 416 in this table.
  little_endian::PutInt32(expected, second + 16, 77);
  EXPECT_EQ(Flat(editor), expected);

  EXPECT_TRUE(editor.CanUndo());
  // Undo and Redo return the number of the cut-scene whose edit they took back or repeated.
  EXPECT_EQ(editor.Undo(), 2);
  EXPECT_EQ(Flat(editor), original);
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.Redo(), 2);
  EXPECT_EQ(Flat(editor), expected);
  EXPECT_FALSE(editor.CanRedo());
}

// Applying an unchanged record succeeds but adds no step, so that undoing does not stop at an edit
// that did nothing.
TEST(TableEditor, ARecordThatIsAlreadySoIsNoEdit) {
  TableEditor editor = Open(Packed().bytes());
  const CutSceneRecord same = editor.table().record(1);
  EXPECT_EQ(editor.Plan(1, same), EditPlan{});
  ASSERT_TRUE(editor.Apply(1, same, SharedEdit::Together));
  EXPECT_FALSE(editor.CanUndo());
}

TEST(TableEditor, ARecordThatGrowsOutOfItsPlaceMovesAfterEverythingAndItsOldPlaceIsZero) {
  const Bytes original = Packed().bytes();
  TableEditor editor = Open(original);
  // Taken before the move, since the test later expects zeros at this old place.
  const std::size_t first = Offset(editor, 1);
  const CutSceneRecord grown = WithActorAdded(editor.table().record(1), 2).value();

  // Cut-scenes 4 to 44 lie at offset 0, where entry 1 is their values[1]: they change with it,
  // so the question names them, and a copy of its own, which could not keep them, is refused.
  std::vector<int> atTheHeader;
  for (int number = 4; number <= 44; ++number) atTheHeader.push_back(number);
  // The link between the two goes through the offset table: a record at offset 0 has its values[1]
  // at 4 + 4 = 8, where entry 1 starts. Moving cut-scene 1 rewrites that entry, and with it 41
  // other records.
  const EditPlan plan = editor.Plan(1, grown);
  EXPECT_EQ(
      plan,
      (EditPlan{
          true, true, {atTheHeader, false, {}}, {}, OthersChange{{atTheHeader, false, {}}}, {}}));
  const auto refused = editor.Apply(1, grown, SharedEdit::OwnCopy);
  ASSERT_FALSE(refused);
  EXPECT_EQ(DescribeEditFailure(refused.error()),
            "a copy of its own would change cut-scenes 4 to 44 too, which read where it lies");
  // A refused edit leaves the bytes exactly as they were, so the other way of sharing can be tried
  // next.
  EXPECT_EQ(Flat(editor), original);
  const auto outcome = editor.Apply(1, grown, SharedEdit::Together);
  ASSERT_TRUE(outcome) << DescribeEditFailure(outcome.error());
  // Cut-scene 1 is the one whose entry moves; the others are listed as changed because bytes they
  // read have changed.
  EXPECT_EQ(*outcome,
            (EditOutcome{true, static_cast<std::int32_t>(original.size()), {1}, atTheHeader}));
  EXPECT_EQ(editor.table().record(4).values[1], static_cast<std::int32_t>(original.size()));
  EXPECT_EQ(editor.table().record(1), grown);
  ExpectBuiltReadsAsModel(editor);
  // The entry is redirected to 480, the 40 bytes at 360 that no record reads any longer become
  // zero, and the longer record follows the old end.
  const Bytes moved =
      WithRecordAt(WithZeros(WithEntryAt(original, 1, original.size()), first, 24 + 2 * 8),
                   original.size(), grown);
  EXPECT_EQ(Flat(editor), moved);

  // Now last in the file, it grows in place, and the file with it.
  const CutSceneRecord again = WithActorAdded(grown, 0).value();
  // From 480 the record grows from 48 to 56 bytes and the file to 536. The entry keeps its value
  // this time, so cut-scenes 4 to 44 are not affected and nothing is asked.
  EXPECT_EQ(editor.Plan(1, again), (EditPlan{true, false, {}, {}, {}, {}}));
  const auto inPlace = editor.Apply(1, again, SharedEdit::OwnCopy);
  ASSERT_TRUE(inPlace);
  EXPECT_FALSE(inPlace->moved);
  EXPECT_EQ(Flat(editor), WithRecordAt(moved, original.size(), again));

  editor.Undo();
  EXPECT_EQ(Flat(editor), moved);
  editor.Undo();
  EXPECT_EQ(Flat(editor), original);
}

TEST(TableEditor, ARecordGrowsIntoFreeZeroBytesAfterItButNotIntoBytesThatGapsHold) {
  TableBuilder builder;
  builder.AppendRecord(1, SampleRecord(1, 1));
  builder.Patch(builder.size(), Bytes{0xEE, 0xEE, 0xEE, 0xEE});  // bytes in a gap
  builder.AppendRecord(2, SampleRecord(2, 1));
  builder.Resize(builder.size() + 40);  // free zero bytes at the end
  const Bytes original = builder.bytes();
  TableEditor editor = Open(original);

  const CutSceneRecord first = WithActorAdded(editor.table().record(1), 1).value();
  // One more actor would need the bytes 392..399, and 392..395 hold 0xEE. A reader of the table
  // skips them, but the editor must not overwrite them, so the record has to move.
  EXPECT_TRUE(editor.Plan(1, first).moves);
  const CutSceneRecord second = WithActorAdded(editor.table().record(2), 1).value();
  // Here the 8 bytes needed are zeros that no record covers, so the record grows where it is.
  EXPECT_FALSE(editor.Plan(2, second).moves);
  ASSERT_TRUE(editor.Apply(2, second, SharedEdit::OwnCopy));
  const Bytes grown = WithRecordAt(original, Offset(editor, 2), second);
  EXPECT_EQ(Flat(editor), grown);

  // Cut-scenes 3 to 44 lie at offset 0 and read entry 1: they change with it, together.
  const auto moved = editor.Apply(1, first, SharedEdit::Together);
  ASSERT_TRUE(moved) << DescribeEditFailure(moved.error());
  EXPECT_TRUE(moved->moved);
  // The gap's bytes stay where they were; the record moves past the free zero bytes' end.
  EXPECT_EQ(Flat(editor), WithRecordAt(WithZeros(WithEntryAt(grown, 1, original.size()), 360, 32),
                                       original.size(), first));
  ExpectBuiltReadsAsModel(editor);
}

// The odd tables of the build's tests, by name.
Bytes OddTable(const std::string& name) {
  // An unknown name is a failure of its own, because the empty bytes returned would open as a
  // table as well and could make a renamed table hard to notice.
  for (const testing::NamedTable& table : testing::OddTables()) {
    if (table.name == name) return table.bytes;
  }
  ADD_FAILURE() << "no odd table " << name;
  return {};
}

TEST(TableEditor, ASharedRecordChangesForEveryCutSceneTogetherOrMovesAloneAsItsOwnCopy) {
  const Bytes original = OddTable("records sharing bytes");
  TableEditor editor = Open(original);
  const std::size_t shared = Offset(editor, 1);
  // Flipping the lowest bit gives a frame count that surely differs from the one in the table,
  // whatever that is.
  const std::int16_t frames = static_cast<std::int16_t>(editor.table().record(3).frameCount ^ 1);
  const CutSceneRecord record =
      WithRecordField(editor.table().record(3), TableField::FrameCount, frames);

  // Everyone but cut-scene 2, which has a record of its own, and cut-scene 3, which is the one
  // edited.
  std::vector<int> others{1};
  for (int number = 4; number <= 44; ++number) others.push_back(number);
  EXPECT_EQ(editor.Plan(3, record), (EditPlan{true, false, {others, false, {}}, {}, {}, {}}));

  ASSERT_TRUE(editor.Apply(3, record, SharedEdit::Together));
  for (int number : others) EXPECT_EQ(editor.table().record(number).frameCount, frames) << number;
  // Cut-scene 2 does not read the changed frame count, so its record has to be the one first read.
  EXPECT_EQ(editor.table().record(2), TableReadFrom(original, 44).record(2));
  Bytes together = original;
  little_endian::PutInt16(together, shared + 2, frames);
  EXPECT_EQ(Flat(editor), together);
  ExpectBuiltReadsAsModel(editor);
  editor.Undo();

  // The record keeps its length and could stay, but a copy of its own always needs another place
  // while others read the old one.
  const auto own = editor.Apply(3, record, SharedEdit::OwnCopy);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->moved);
  EXPECT_EQ(editor.table().record(3), record);
  for (int number : others) {
    EXPECT_EQ(editor.table().record(number), TableReadFrom(original, 44).record(number)) << number;
  }
  // Entry 3's offset and the copy at the end; the shared bytes stay as they were.
  EXPECT_EQ(Flat(editor),
            WithRecordAt(WithEntryAt(original, 3, original.size()), original.size(), record));
  ExpectBuiltReadsAsModel(editor);
}

// The edit adds an actor to a record with two, which finds no room where it lies. Together, the
// entries of all its readers follow it to the new place; as a copy of its own, one entry is
// redirected and the rest stay behind.
TEST(TableEditor, ASharedRecordThatMustMoveTakesItsSharersAlongOrLeavesThem) {
  const Bytes original = OddTable("records sharing bytes");
  TableEditor editor = Open(original);
  const CutSceneRecord grown = WithActorAdded(editor.table().record(4), 0).value();
  std::vector<int> samePlace{1, 3};
  for (int number = 5; number <= 44; ++number) samePlace.push_back(number);
  EXPECT_EQ(editor.Plan(4, grown),
            (EditPlan{true, true, {samePlace, false, {}}, {}, {}, samePlace}));

  const auto together = editor.Apply(4, grown, SharedEdit::Together);
  ASSERT_TRUE(together);
  // 44 cut-scenes without cut-scene 2: the 42 that share the place and cut-scene 4 itself.
  EXPECT_EQ(together->cutScenesMoved.size(), 43u);
  Bytes expected = WithRecordAt(original, original.size(), grown);
  for (int number = 1; number <= 44; ++number) {
    if (number == 2) continue;
    EXPECT_EQ(editor.table().record(number), grown) << number;
    expected = WithEntryAt(expected, number, original.size());
  }
  // No cut-scene reads the old place any longer.
  EXPECT_EQ(Flat(editor), WithZeros(expected, Offset(Open(original), 1), 24 + 2 * 8));
  ExpectBuiltReadsAsModel(editor);
  editor.Undo();
  EXPECT_EQ(Flat(editor), original);

  ASSERT_TRUE(editor.Apply(4, grown, SharedEdit::OwnCopy));
  EXPECT_EQ(editor.table().record(4), grown);
  EXPECT_EQ(editor.table().record(5), TableReadFrom(original, 44).record(5));
  // The old bytes are not cleared this time, because cut-scenes such as 5 still read them.
  EXPECT_EQ(Flat(editor),
            WithRecordAt(WithEntryAt(original, 4, original.size()), original.size(), grown));
}

TEST(TableEditor, ARecordInTheHeaderChangesTheHeaderTogetherOrLeavesIt) {
  // Cut-scene 2 is read from offset 0: its actor count and frame count are the header's first
  // four characters, its values[0] the other four.
  const Bytes original = OddTable("records in the header and the offset table");
  TableEditor editor = Open(original);
  const CutSceneRecord record =
      WithRecordField(editor.table().record(2), TableField::Value0, 0x5A5A5A5A);
  const EditPlan plan = editor.Plan(2, record);
  EXPECT_FALSE(plan.moves);
  EXPECT_TRUE(plan.shared.header);

  ASSERT_TRUE(editor.Apply(2, record, SharedEdit::Together));
  // 0x5A is the letter Z, and values[0] of a record at offset 0 covers the header's characters 4
  // to 7, so the model's header has to change along with the record.
  EXPECT_EQ(editor.table().header.substr(4), "ZZZZ");
  Bytes expected = original;
  std::fill_n(expected.begin() + 4, 4, std::uint8_t{'Z'});
  EXPECT_EQ(Flat(editor), expected);
  ExpectBuiltReadsAsModel(editor);
  editor.Undo();

  // A copy of its own would point entry 2 elsewhere, which cut-scene 3 (at offset 16) and the
  // cut-scenes at offset 0 read: it cannot keep them, and is refused.
  const auto own = editor.Apply(2, record, SharedEdit::OwnCopy);
  ASSERT_FALSE(own);
  EXPECT_EQ(
      DescribeEditFailure(own.error()),
      "a copy of its own would change cut-scenes 3 and 5 to 44 too, which read where it lies");
  EXPECT_EQ(Flat(editor), original);
}

TEST(TableEditor, ARecordInTheOffsetTableChangedTogetherMovesWhatItsEntriesPointAt) {
  // Cut-scene 3 is read from offset 16: its values[3] is entry 4's record offset.
  const Bytes original = OddTable("records in the header and the offset table");
  TableEditor editor = Open(original);
  // From offset 16, values[3] lies at 16 + 4 + 12 = 32, and entry 4 starts at 8 + 3 * 8 = 32.
  // Writing entry 1's offset there makes cut-scene 4 read cut-scene 1's record.
  const CutSceneRecord pointing = WithRecordField(editor.table().record(3), TableField::Value3,
                                                  editor.table().entries[0].recordOffset);
  const EditPlan plan = editor.Plan(3, pointing);
  EXPECT_EQ(plan.shared.entries, (std::vector<int>{4}));
  ASSERT_TRUE(editor.Apply(3, pointing, SharedEdit::Together));
  // The entry and the record read through it both have to follow, although the edit was made to
  // cut-scene 3 alone.
  EXPECT_EQ(editor.table().entries[3].recordOffset, editor.table().entries[0].recordOffset);
  EXPECT_EQ(editor.table().record(4), editor.table().record(1));
  ExpectBuiltReadsAsModel(editor);

  // A negative offset there could not be read: refused, and nothing changes.
  const Bytes before = Flat(editor);
  const CutSceneRecord negative = WithRecordField(editor.table().record(3), TableField::Value3, -8);
  const auto refused = editor.Apply(3, negative, SharedEdit::Together);
  ASSERT_FALSE(refused);
  EXPECT_EQ(DescribeEditFailure(refused.error()), "cut-scene 4 has a negative record offset (-8)");
  EXPECT_EQ(Flat(editor), before);
  // A single undo reaches the original, which shows that the refused edit added no step.
  EXPECT_EQ(editor.Undo(), 3);
  EXPECT_EQ(Flat(editor), original);
}

TEST(TableEditor, AnActorListCutByTheEndOfTheFileGrowsTheFileWhereItIsEdited) {
  // Cut-scene 2 claims 5 actors; the file ends 3 bytes into its third.
  const Bytes original = OddTable("actor list running past the end");
  TableEditor editor = Open(original);
  const std::size_t at = Offset(editor, 2);

  // The frame count lies inside the file, so this edit must not lengthen it: the missing part of
  // the actor list reads as zero and stays unwritten.
  const CutSceneRecord frames =
      WithRecordField(editor.table().record(2), TableField::FrameCount, 1);
  ASSERT_TRUE(editor.Apply(2, frames, SharedEdit::OwnCopy));
  Bytes expected = original;
  little_endian::PutInt16(expected, at + 2, 1);
  EXPECT_EQ(Flat(editor), expected);

  // The fourth actor lies wholly past the end. Giving it an offset other than zero forces the file
  // to grow, and it grows to the end of all five actors, 24 + 5 * 8 = 64 bytes from the record's
  // start.
  const CutSceneRecord cut =
      WithActorField(editor.table().record(2), 3, TableField::FrameOffset, 0x01020304);
  const auto grown = editor.Apply(2, cut, SharedEdit::OwnCopy);
  ASSERT_TRUE(grown);
  EXPECT_FALSE(grown->moved);
  EXPECT_EQ(editor.fileLength(), at + 24 + std::size_t{5} * 8);
  EXPECT_EQ(Flat(editor), WithRecordAt(expected, at, cut));
  ExpectBuiltReadsAsModel(editor);
  // Two steps were applied, and taking back the second one also has to shorten the file again.
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(Flat(editor), original);
}

TEST(TableEditor, CountsOutsideTheListedRangeKeepTheirBytesAndAnEmptyRecordGetsItsFirstActor) {
  // Cut-scene 1 counts 100 and 2 counts -1: no actors, and none to add; cut-scene 3 is Empty,
  // with zero bytes after it, then a byte 0x55 after 100 zeros.
  const Bytes original = OddTable("counts outside 1..99 with bytes in the gaps and after");
  TableEditor editor = Open(original);
  EXPECT_FALSE(WithActorAdded(editor.table().record(1), 0).has_value());
  EXPECT_FALSE(WithActorAdded(editor.table().record(2), 0).has_value());

  // A count of 100 must survive an edit of another field: only the two bytes of the frame count
  // change.
  const CutSceneRecord frames =
      WithRecordField(editor.table().record(1), TableField::FrameCount, -4);
  ASSERT_TRUE(editor.Apply(1, frames, SharedEdit::OwnCopy));
  Bytes expected = original;
  little_endian::PutInt16(expected, Offset(editor, 1) + 2, -4);
  // The new actor takes 8 of the zero bytes behind the record, so it needs no move.
  const CutSceneRecord first = WithActorAdded(editor.table().record(3), 0).value();
  const auto added = editor.Apply(3, first, SharedEdit::OwnCopy);
  ASSERT_TRUE(added);
  EXPECT_FALSE(added->moved);
  EXPECT_EQ(Flat(editor), WithRecordAt(expected, Offset(editor, 3), first));
  ExpectBuiltReadsAsModel(editor);

  // Its last actor removed, it is Empty again, in the bytes it had.
  ASSERT_TRUE(editor.Apply(3, WithActorRemoved(editor.table().record(3), 0), SharedEdit::OwnCopy));
  EXPECT_EQ(editor.table().record(3).actorCount, 0);
  EXPECT_EQ(Flat(editor), expected);
}

TEST(TableEditor, ACutSceneThatOnlyAPackageLeavesUnreadKeepsItsBytes) {
  // Entries 31..44 are negative: only a package's 30 records are read.
  const Bytes original = OddTable("30 records and negative unread entries");
  TableEditor editor = Open(original, kPackageRecordCount);
  const CutSceneRecord grown = WithActorAdded(editor.table().record(30), 2).value();
  ASSERT_TRUE(editor.Apply(30, grown, SharedEdit::OwnCopy));
  ExpectBuiltReadsAsModel(editor);
  // The entries that are not read stay in the model with their negative offsets. Reading them as
  // records would fail, so the comparison also uses 30 records.
  for (int number = 31; number <= 44; ++number) {
    EXPECT_EQ(editor.table().entries[number - 1], TableReadFrom(original, 30).entries[number - 1]);
  }
  editor.Undo();
  EXPECT_EQ(Flat(editor), original);
}

// One random edit of a random cut-scene, or nothing where the chosen kind does not apply.
std::optional<std::pair<int, CutSceneRecord>> RandomEdit(const CutSceneTable& table,
                                                         std::mt19937& random) {
  // Numbers run from 1 to the table's record count, so a cut-scene whose record is not read is not
  // chosen.
  const int number = static_cast<int>(random() % static_cast<unsigned>(table.recordCount)) + 1;
  CutSceneRecord record = table.record(number);
  const std::size_t actors = record.actorEntries.size();
  // The count must not be zero, as a remainder by zero is undefined; the cases below check the
  // number of actors before they call this.
  const auto any = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  // Seven draws for six kinds of edit: adding an actor has two of them, so that lists tend to grow
  // and records have to move.
  switch (random() % 7) {
    case 0:
      return std::pair{number, WithRecordField(record, TableField::FrameCount,
                                               static_cast<std::int16_t>(random()))};
    case 1: {
      const TableField field = ValueField(any(5));
      return std::pair{number, WithRecordField(record, field, static_cast<std::int32_t>(random()))};
    }
    case 2: {
      if (actors == 0) return std::nullopt;
      // The random number is cut to the width of the chosen field, so the value always fits and
      // the edit does not throw.
      const TableField field = FieldsOf(FieldOwner::Actor)[any(3)].field;
      const std::int64_t value = field == TableField::FrameOffset
                                     ? std::int64_t{static_cast<std::int32_t>(random())}
                                     : std::int64_t{static_cast<std::int16_t>(random())};
      return std::pair{number, WithActorField(record, any(actors), field, value)};
    }
    case 3:
    case 4: {
      // One more position than there are actors, so that the new one can also go to the end. A
      // count that is full or lists no actors gives a refusal, which counts as no edit.
      auto added =
          WithActorAdded(record, any(actors + 1),
                         {static_cast<std::int32_t>(random()), static_cast<std::int16_t>(random()),
                          static_cast<std::int16_t>(random())});
      if (!added) return std::nullopt;
      return std::pair{number, std::move(added).value()};
    }
    case 5:
      if (actors == 0) return std::nullopt;
      return std::pair{number, WithActorRemoved(record, any(actors))};
    default:
      // A swap takes an actor and the next one, so it needs two, and the last position is left out
      // of the draw.
      if (actors < 2) return std::nullopt;
      return std::pair{number, WithActorsSwapped(record, any(actors - 1))};
  }
}

// Whether an edit of a cut-scene may change the byte at: where its record lay and now lies, as
// long as the longer of the two; the record offsets of the cut-scenes that moved; and the bytes
// that changed records read before, which become zero where no record reads them any longer.
bool MayChange(std::size_t at, const CutSceneTable& before, const CutSceneTable& after, int number,
               const EditOutcome& outcome) {
  // A table too short for its offset table is laid out anew: its bytes all move.
  if (outcome.laidOut) return true;
  const auto within = [at](std::size_t start, std::size_t size) {
    return at >= start && at < start + size;
  };
  const auto oldOffset = static_cast<std::size_t>(before.entries[number - 1].recordOffset);
  // With the longer length both directions are covered: a shrinking record clears bytes behind its
  // new end, and a growing one writes past its old end.
  const std::size_t longer =
      std::max(RecordByteLength(before.record(number)), RecordByteLength(after.record(number)));
  if (within(oldOffset, longer)) return true;
  if (outcome.moved && within(static_cast<std::size_t>(outcome.recordOffset),
                              RecordByteLength(after.record(number)))) {
    return true;
  }
  // Only the first four bytes of an entry, the record offset, may change by a move. The second
  // word at 8 * each + 4 is not allowed to.
  for (int each : outcome.cutScenesMoved) {
    if (within(8 + 8 * static_cast<std::size_t>(each - 1), 4)) return true;
  }
  // Not only the edited record can leave bytes behind: where a shared byte was a count or an
  // offset, other records change their length or place too, and the bytes they read before may be
  // cleared.
  for (int each = 1; each <= before.recordCount; ++each) {
    const bool changed = before.entries[each - 1] != after.entries[each - 1] ||
                         before.record(each) != after.record(each);
    if (changed && within(static_cast<std::size_t>(before.entries[each - 1].recordOffset),
                          RecordByteLength(before.record(each)))) {
      return true;
    }
  }
  return false;
}

TEST(TableEditor, RandomEditsChangeOnlyTheirRecordsBytesAndUndoingThemAllGivesTheOriginal) {
  std::vector<Bytes> tables;
  for (const testing::NamedTable& table : testing::OddTables()) {
    // Tables are opened with all 44 records, which a table marked packageOnly is not meant for.
    if (!table.packageOnly) tables.push_back(table.bytes);
  }
  for (unsigned seed = 1; seed <= 60; ++seed) tables.push_back(testing::RandomTable(seed));

  for (std::size_t t = 0; t < tables.size(); ++t) {
    const Bytes& original = tables[t];
    SCOPED_TRACE("table " + std::to_string(t));
    TableEditor editor = Open(original);
    // The seed depends on the table's position alone, so a failure comes back with the same edits
    // on each run.
    std::mt19937 random(static_cast<unsigned>(t) + 7);
    // states[k] holds the bytes after k edits that took effect, starting with the opened table, so
    // undoing and redoing can be checked step by step.
    std::vector<Bytes> states{original};
    for (int step = 0; step < 40; ++step) {
      const auto edit = RandomEdit(editor.table(), random);
      if (!edit) continue;
      const auto& [number, record] = *edit;
      SCOPED_TRACE("step " + std::to_string(step) + ", cut-scene " + std::to_string(number));
      const EditPlan plan = editor.Plan(number, record);
      const SharedEdit sharing = random() % 2 == 0 ? SharedEdit::Together : SharedEdit::OwnCopy;
      // A copy, because the editor's own table changes with the edit and the checks below need
      // both versions.
      const CutSceneTable before = editor.table();
      const auto outcome = editor.Apply(number, record, sharing);
      if (!outcome) {
        // Only a record offset changed together can be refused; the table stays as it was.
        EXPECT_EQ(Flat(editor), states.back()) << DescribeEditFailure(outcome.error());
        continue;
      }
      if (!plan.changes) {
        // Nothing to do: no edit to undo either.
        EXPECT_EQ(Flat(editor), states.back());
        continue;
      }
      // The record moves either because it has no room or because others share its bytes and it
      // was to get a copy of its own.
      ASSERT_EQ(outcome->moved,
                plan.moves || (!plan.shared.empty() && sharing == SharedEdit::OwnCopy));
      const Bytes built = Flat(editor);
      ExpectBuiltReadsAsModel(editor);
      const bool together = sharing == SharedEdit::Together && !plan.shared.empty();
      // The typed record is not compared where an edit made together reached entries of the offset
      // table: a changed entry can alter what the edited cut-scene itself reads.
      if (!together || plan.shared.entries.empty()) {
        EXPECT_EQ(editor.table().record(number), record);
      }
      const Bytes& previous = states.back();
      // Past the end a file reads as zero: a file grown by zero bytes changes nothing there.
      const auto byteAt = [](const Bytes& bytes, std::size_t at) {
        return at < bytes.size() ? bytes[at] : std::uint8_t{0};
      };
      const auto differs = [&](std::size_t at) {
        return byteAt(previous, at) != byteAt(built, at);
      };
      for (std::size_t at = 0; at < std::max(previous.size(), built.size()); ++at) {
        if (differs(at)) {
          ASSERT_TRUE(MayChange(at, before, editor.table(), number, *outcome)) << "byte " << at;
        }
      }
      // Another cut-scene changes only where a byte it read, or its entry, changed.
      std::vector<int> alsoChanged;
      // Finds out from the two models which other cut-scenes changed, independently of the list in
      // the outcome, and looks for a reason for each in the bytes.
      for (int other = 1; other <= before.recordCount; ++other) {
        const bool moved = std::find(outcome->cutScenesMoved.begin(), outcome->cutScenesMoved.end(),
                                     other) != outcome->cutScenesMoved.end();
        if (other == number || moved) continue;
        if (editor.table().record(other) == before.record(other) &&
            editor.table().entries[other - 1] == before.entries[other - 1]) {
          continue;
        }
        alsoChanged.push_back(other);
        const std::size_t entry = 8 + 8 * static_cast<std::size_t>(other - 1);
        // The place and length are those before the edit, because the question is whether a byte
        // it used to read has changed.
        const auto place = static_cast<std::size_t>(before.entries[other - 1].recordOffset);
        const std::size_t end =
            std::min(place + RecordByteLength(before.record(other)), previous.size());
        // An entry or a record that ran past the end reads more of it where the file grew.
        const bool grown = built.size() > previous.size();
        bool cause = grown && (entry + 8 > previous.size() ||
                               place + RecordByteLength(before.record(other)) > previous.size());
        for (std::size_t at = entry; at < entry + 8; ++at) cause = cause || differs(at);
        for (std::size_t at = place; at < end; ++at) cause = cause || differs(at);
        EXPECT_TRUE(cause) << "cut-scene " << other << " changed, but none of its bytes did";
      }
      // The outcome has to name exactly these cut-scenes in ascending order, since it is what
      // tells a user about the side effects.
      EXPECT_EQ(outcome->alsoChanged, alsoChanged);
      states.push_back(built);
    }
    // Goes back from the last state to the opened one. With no edit in effect there is one state,
    // and neither this loop nor the next runs.
    for (std::size_t back = states.size() - 1; back > 0; --back) {
      ASSERT_TRUE(editor.Undo().has_value());
      ASSERT_EQ(Flat(editor), states[back - 1]) << "undone back to state " << back - 1;
    }
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(Flat(editor), original);
    for (std::size_t forward = 1; forward < states.size(); ++forward) {
      ASSERT_TRUE(editor.Redo().has_value());
      ASSERT_EQ(Flat(editor), states[forward]);
    }
    EXPECT_FALSE(editor.CanRedo());
  }
}

// The edit undone and the new one set the same field to 1 and 2. After the second there is nothing
// to redo, and one undo leads straight to the opened value.
TEST(TableEditor, AnEditAfterAnUndoDropsTheEditsUndone) {
  TableEditor editor = Open(Packed().bytes());
  const CutSceneRecord a = WithRecordField(editor.table().record(1), TableField::FrameCount, 1);
  const CutSceneRecord b = WithRecordField(editor.table().record(1), TableField::FrameCount, 2);
  ASSERT_TRUE(editor.Apply(1, a, SharedEdit::OwnCopy));
  editor.Undo();
  ASSERT_TRUE(editor.Apply(1, b, SharedEdit::OwnCopy));
  EXPECT_FALSE(editor.CanRedo());
  EXPECT_EQ(editor.table().record(1).frameCount, 2);
  editor.Undo();
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.table().record(1).frameCount, SampleRecord(1, 2).frameCount);
}

TEST(TableEditor, AStateKeptBeforeEditsBuildsTheBytesItHadAndComparesAsChangedOrNot) {
  const Bytes original = Packed().bytes();
  TableEditor editor = Open(original);
  // Kept while the editor goes on, so it has to stay valid and unchanged by the edit below.
  const TableEditor::State opened = editor.state();
  ASSERT_TRUE(editor.Apply(2, WithActorRemoved(editor.table().record(2), 0), SharedEdit::OwnCopy));
  EXPECT_FALSE(editor.state() == opened);
  // Builds from the kept state although the editor's current one is different; the editor itself
  // is not taken back by this.
  EXPECT_EQ(FlatBytes(editor.BuiltOf(opened).value()).value(), original);
  editor.Undo();
  // After the undo the states are equal again, so comparing with the opened state tells whether
  // anything is changed, not whether anything was ever done.
  EXPECT_TRUE(editor.state() == opened);
}

// The bytes of an offset table whose entries hold offsets, each with a second word of 0.
Bytes Entries(const std::vector<std::int32_t>& offsets) {
  // The buffer starts as zeros and only the first four bytes of an entry are written, which leaves
  // the second words at 0.
  Bytes bytes(offsets.size() * 8);
  for (std::size_t i = 0; i < offsets.size(); ++i)
    little_endian::PutInt32(bytes, 8 * i, offsets[i]);
  return bytes;
}

std::vector<std::int32_t> Repeated(std::int32_t offset, std::size_t count) {
  return std::vector<std::int32_t>(count, offset);
}

std::vector<std::int32_t> Joined(std::vector<std::int32_t> first,
                                 const std::vector<std::int32_t>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Joins parts without any padding, so the offsets used in the entries have to match the lengths of
// the parts before them.
Bytes Concatenated(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Takes the length from the string, so zero bytes inside it are kept, provided the string was made
// with an explicit length; built from a bare literal it would end at the first zero.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// With the defaults, Rec(0) is an Empty record of 24 zero bytes.
Bytes Rec(std::int16_t actorCount, std::int16_t frameCount = 0,
          std::array<std::int32_t, 5> values = {}, std::vector<ActorEntry> actors = {}) {
  return RecordBytes(testing::RecordWithValues(actorCount, frameCount, values, std::move(actors)));
}

std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int number = first; number <= last; ++number) numbers.push_back(number);
  return numbers;
}

// One edit of a reproduction: what it does to the record, how shared bytes are to change, what
// the question names (nothing: none is asked), and whether the chosen way is refused.
struct ReproducedEdit {
  // A function and not a fixed record, because each edit starts from what the previous one left.
  std::function<CutSceneRecord(const CutSceneRecord&)> edit;
  SharedEdit sharing = SharedEdit::Together;
  std::optional<Sharers> named;
  // A refused edit has to leave the bytes alone, and the next edit goes on from there.
  bool refused = false;
};

struct Reproduction {
  std::string name;
  Bytes table;
  int number = 1;
  std::vector<ReproducedEdit> edits;
  bool endsAsOpened = false;  // the last edit gives back the table's own bytes
};

// The captured value is copied, as the returned function is called long after this one has ended.
std::function<CutSceneRecord(const CutSceneRecord&)> Frames(std::int16_t frames) {
  return [frames](const CutSceneRecord& r) {
    return WithRecordField(r, TableField::FrameCount, frames);
  };
}
std::function<CutSceneRecord(const CutSceneRecord&)> Value(TableField field, std::int32_t value) {
  return [field, value](const CutSceneRecord& r) { return WithRecordField(r, field, value); };
}
std::function<CutSceneRecord(const CutSceneRecord&)> FirstFrameOffset(std::int32_t value) {
  return [value](const CutSceneRecord& r) {
    return WithActorField(r, 0, TableField::FrameOffset, value);
  };
}
// Appends at the end of the list, and expects a record whose count still has room.
CutSceneRecord ActorAdded(const CutSceneRecord& record) {
  return WithActorAdded(record, record.actorEntries.size()).value();
}

// In the case of the record over entry 2, cut-scene 1 lies at 16 and its frame count is the high
// half of entry 2's offset. A frame count of 1 turns 360 into 65536 + 360 = 65896, so cut-scene 2
// is read from elsewhere; 0 brings it back, and the table's first bytes with it.
std::vector<Reproduction> Reproductions() {
  const Bytes cutseq = Text("CUTSEQ01");
  // A record at 8 + 8 = 16 reads entry 2 as its frame count's and values' bytes.
  Bytes offsetTableCut = Concatenated(
      {cutseq, Entries(Joined(Joined({400}, Repeated(0, 35)), Joined({336}, Repeated(0, 7))))});
  // Entry 37 starts at 8 + 36 * 8 = 296, so the file ends two bytes into its offset of 336.
  // Cut-scene 1 at 400 lies past the end altogether, and editing it forces a new layout.
  offsetTableCut.resize(298);
  // Cut-scene 2's record lies at 8, over entry 1: its count is entry 1's offset's low half.
  const std::int32_t high = 65536 + 2;
  Bytes countInTheOffsetTable =
      Concatenated({cutseq, Entries(Joined({high, 8}, Repeated(high + 32, 42)))});
  // Filled with zeros up to 65538, so that the record appended next lies exactly where entry 1
  // points. It is 32 bytes long, and the Empty record after it starts at high + 32.
  countInTheOffsetTable.resize(static_cast<std::size_t>(high));
  countInTheOffsetTable =
      Concatenated({countInTheOffsetTable, Rec(1, 3, {1, 2, 3, 4, 5}, {{7, 2, 1}}), Rec(0)});
  // Where cut-scene 2 starts at 384, the first actor of cut-scene 1, that actor's frameOffset is
  // its count: 0 makes it Empty and 1 gives it back its own actor at 408, whose bytes must not
  // have been cleared meanwhile. In the last case the record lies at 4 and its values[0] at 8 is
  // its own entry, so writing 100 there would point the cut-scene away from the record just
  // edited; a copy elsewhere avoids that.
  return {
      {"all 44 entries at the end of the file",
       Concatenated({cutseq, Entries(Repeated(360, 44))}),
       1,
       {{ActorAdded, SharedEdit::OwnCopy, Sharers{Range(2, 44), false, {}}}}},
      {"an entry at the end of the file, where a record grows",
       Concatenated({cutseq, Entries(Joined({360, 392}, Repeated(0, 42))),
                     Rec(1, 5, {1, 2, 3, 4, 5}, {{7, 2, 1}})}),
       1,
       // Cut-scenes 3 to 44 read entry 1 as their values[1]: a copy of its own cannot keep them.
       {{ActorAdded, SharedEdit::OwnCopy, Sharers{Range(3, 44), false, {}}, true},
        {ActorAdded, SharedEdit::Together, Sharers{Range(3, 44), false, {}}}}},
      {"an offset table cut by the end of the file",
       offsetTableCut,
       1,
       {{Frames(7), SharedEdit::Together, std::nullopt}}},
      {"an empty file",
       {},
       1,
       {{Frames(7), SharedEdit::Together, std::nullopt},
        {ActorAdded, SharedEdit::Together, std::nullopt}}},
      {"a record over entry 2, changed together",
       Concatenated({cutseq, Entries(Joined({16, 360}, Repeated(400, 42))),
                     Rec(2, 9, {1, 2, 3, 4, 5}, {{11, 3, 1}, {12, 4, 2}}), Rec(0)}),
       1,
       {{Frames(1), SharedEdit::Together, Sharers{{2}, false, {2}}},
        {Frames(0), SharedEdit::Together, Sharers{{2}, false, {2}}}},
       true},
      {"a record that starts at another's first actor, changed together",
       Concatenated({cutseq, Entries(Joined({360, 384}, Repeated(416, 42))),
                     Rec(2, 9, {1, 2, 3, 4, 5}, {{1, 3, 1}, {12, 4, 2}}), Bytes(8),
                     testing::ActorEntryBytes({77, 5, 2}), Rec(0)}),
       1,
       {{FirstFrameOffset(0), SharedEdit::Together, Sharers{{2}, false, {}}},
        {FirstFrameOffset(1), SharedEdit::Together, Sharers{{2}, false, {}}}},
       true},
      {"a record in the offset table whose count a moved record's entry changes",
       countInTheOffsetTable,
       1,
       {{ActorAdded, SharedEdit::OwnCopy, Sharers{{2}, false, {}}, true},
        {ActorAdded, SharedEdit::Together, Sharers{{2}, false, {}}}}},
      {"a record over its own entry",
       Concatenated(
           {Text(std::string("CUTS\0\0\0\0", 8)), Entries(Joined({4}, Repeated(360, 43))), Rec(0)}),
       1,
       {{Value(TableField::Value0, 100), SharedEdit::Together, Sharers{{}, false, {1}}, true},
        {Value(TableField::Value0, 100), SharedEdit::OwnCopy, Sharers{{}, false, {1}}}}},
  };
}

TEST(TableEditor, EditsChangeOnlyWhatWasEditedOrWhatTheQuestionNamed) {
  for (const Reproduction& reproduction : Reproductions()) {
    SCOPED_TRACE(reproduction.name);
    TableEditor editor = Open(reproduction.table);
    for (std::size_t step = 0; step < reproduction.edits.size(); ++step) {
      SCOPED_TRACE("edit " + std::to_string(step + 1));
      const ReproducedEdit& edit = reproduction.edits[step];
      const int number = reproduction.number;
      // Derived anew in each step, so the second edit of a case builds on the first.
      const CutSceneRecord record = edit.edit(editor.table().record(number));
      const EditPlan plan = editor.Plan(number, record);
      ASSERT_TRUE(plan.changes);
      // A question is asked exactly when the case names sharers; a plan that asks too often is as
      // wrong as one that asks too rarely.
      EXPECT_EQ(plan.Asks(), edit.named.has_value());
      if (edit.named) {
        EXPECT_EQ(plan.shared, *edit.named) << DescribeSharers(plan.shared);
      }
      const Bytes before = Flat(editor);
      const auto outcome = editor.Apply(number, record, edit.sharing);
      if (edit.refused) {
        EXPECT_FALSE(outcome);
        EXPECT_EQ(Flat(editor), before);
        continue;
      }
      ASSERT_TRUE(outcome) << DescribeEditFailure(outcome.error());
      edit_rule::Allowance allowed;
      allowed.number = number;
      allowed.typed = record;
      // Others may change only if the question named them and the answer was to change them
      // together. With a copy of its own the allowance stays empty, and a change to another
      // cut-scene counts as a breach.
      if (plan.Asks() && edit.sharing == SharedEdit::Together) {
        allowed.cutScenes = plan.shared.cutScenes;
        allowed.header = plan.shared.header;
        allowed.entries = plan.shared.entries;
      }
      allowed.movedEntries = outcome->cutScenesMoved;
      allowed.laidOut = outcome->laidOut;
      const Bytes after = Flat(editor);
      for (const std::string& breach :
           edit_rule::Breaches(testing::WholeContent(before), testing::WholeContent(after),
                               kPlainTableRecordCount, allowed)) {
        ADD_FAILURE() << breach;
      }
      if (outcome->laidOut) {
        // The header as it was shown, then each cut-scene in a place of its own after the
        // offset table, in order, within the file.
        EXPECT_EQ(std::string(after.begin(), after.begin() + 8), editor.table().header);
        // The places are added up from 360 on with each record's own length, so they neither
        // overlap nor leave gaps, and the last one ends with the file.
        std::size_t next = kHeaderAndOffsetTableLength;
        for (int each = 1; each <= kTableEntryCount; ++each) {
          EXPECT_EQ(Offset(editor, each), next) << each;
          next += RecordByteLength(editor.table().record(each));
        }
        EXPECT_EQ(after.size(), next);
      }
    }
    // Checked while the edits are still applied, so it is the edits and not an undo that have to
    // give the bytes back.
    if (reproduction.endsAsOpened) {
      EXPECT_EQ(Flat(editor), reproduction.table);
    }
    // Undo returns no number once there is nothing left to take back, which ends the loop whether
    // or not some edits were refused.
    while (editor.Undo()) {
    }
    EXPECT_EQ(Flat(editor), reproduction.table);
  }
}

}  // namespace
}  // namespace quindle
