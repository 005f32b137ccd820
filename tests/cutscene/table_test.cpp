/*
 * Feeds hand-made bytes to the table reader and checks every step of the decoding: the eight-byte
 * header, the 44 entries after it, and the record that each entry's offset leads to. ReadTable and
 * HeaderOf wrap the two separate reading calls for tests that expect success. The tests settle
 * when actor entries are read, that fields past the end read as zero, and that a negative offset
 * or a failed read stops the reading. RecordingFile logs each read, which lets tests check the
 * exact order and size of what is fetched and make a chosen read fail.
 */
#include "cutscene/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tests/cutscene/table_printing.h"
#include "testsupport/recording_file.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

using testing::RecordingFile;
using testing::SampleRecord;
using testing::SampleTable;
using testing::TableBuilder;

// 8 + 44 * 8 = 360, the first byte after the offset table.
constexpr std::size_t kOffsetTableEnd = 8 + 44 * 8;

CutSceneTable ReadTable(const Bytes& bytes, int recordCount) {
  const MemoryFile file(bytes);
  // The header stays at its default here, since ReadCutSceneRecords does not fill it; HeaderOf
  // reads it with the other call.
  CutSceneTable table;
  const auto status = ReadCutSceneRecords(file, recordCount, table);
  if (!status) ADD_FAILURE() << DescribeTableFailure(status.error());
  return table;
}

std::string HeaderOf(const Bytes& bytes) {
  auto header = ReadTableHeader(MemoryFile(bytes));
  if (!header) {
    ADD_FAILURE() << DescribeTableFailure(header.error());
    return {};
  }
  return header.value();
}

void Append(Bytes& bytes, std::initializer_list<int> values) {
  // Taking ints lets a list mix characters with values such as 0xFF; the cast brings each one down
  // to a byte.
  for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
}

TEST(ReadCutSceneRecords, DecodesLittleEndianFieldsFromLiteralBytes) {
  Bytes bytes;
  Append(bytes, {'H', 'D', 'R', '-', 'v', '5', 0x00, 0xFF});        // header
  Append(bytes, {0x68, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF});  // entry 1: 360, 0xFFFFFFFE
  bytes.resize(kOffsetTableEnd);                                    // entries 2..44 zero
  Append(bytes, {0x02, 0x00, 0xFE, 0xFF});                          // 2 actors, -2 frames
  Append(bytes, {0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF,
                 0xFF, 0x7F, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80});  // values
  Append(bytes, {0xFA, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x03, 0x00});  // 250, slot -1, 3 meshes
  Append(bytes, {0x04, 0x03, 0x02, 0x01, 0xF4, 0x01, 0xF9, 0xFF});  // 0x01020304, 500, -7

  // The explicit length keeps the zero byte in the middle of the expected text. The header is
  // compared byte for byte, so the zero and 0xFF must both survive.
  EXPECT_EQ(HeaderOf(bytes), std::string("HDR-v5\0\xFF", 8));
  const CutSceneTable table = ReadTable(bytes, 44);
  EXPECT_EQ(table.recordCount, 44);
  EXPECT_EQ(table.entries[0], (TableEntry{360, 0xFFFFFFFEu}));
  EXPECT_EQ(table.entries[1], TableEntry{});

  // The values are chosen to expose mistakes in decoding: 256 would turn into 65536 with its bytes
  // reversed, INT32_MAX and INT32_MIN check the sign bit, and the bytes 04 03 02 01 must give
  // 0x01020304.
  CutSceneRecord expected;
  expected.actorCount = 2;
  expected.frameCount = -2;
  expected.values = {1, 256, INT32_MAX, 12, INT32_MIN};
  expected.actorEntries = {{250, -1, 3}, {0x01020304, 500, -7}};
  EXPECT_EQ(table.record(1), expected);
  EXPECT_EQ(table.record(1).soundTrack(), 12);

  // A zero entry takes its record from offset 0, the header: 'H' 'D' make 0x4448 actors, too
  // many to read any.
  EXPECT_EQ(table.record(2).actorCount, 0x4448);
  // The next two header bytes, 'R' (0x52) and '-' (0x2D), low byte first.
  EXPECT_EQ(table.record(2).frameCount, 0x2D52);
  EXPECT_TRUE(table.record(2).actorEntries.empty());
  EXPECT_EQ(table.record(44), table.record(2));
}

TEST(ReadCutSceneRecords, ActorCountDecidesHowManyEntriesAreRead) {
  struct Case {
    // The count the record claims, the entries actually present in the file, and the entries the
    // reader should return. Only counts of 1..99 lead to any being read; 100 or a negative count
    // reads none even when entries follow.
    std::int16_t actorCount;
    std::size_t entriesWritten;
    std::size_t entriesRead;
  };
  const Case cases[] = {
      {1, 1, 1},  {99, 99, 99},      {100, 100, 0},     {0, 3, 0},
      {-1, 3, 0}, {INT16_MIN, 3, 0}, {INT16_MAX, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actorCount);
    CutSceneRecord written = SampleRecord(3, 99);
    // One entry more than the 99 of the sample makes 100 available, and the resize below cuts the
    // list to what the case writes.
    written.actorEntries.push_back(ActorEntry{7, 8, 9});
    written.actorEntries.resize(c.entriesWritten);
    // Set after the list, so that the count can disagree with the number of entries written.
    written.actorCount = c.actorCount;
    TableBuilder builder;
    builder.AppendRecord(1, written);
    // A second record right behind shows that it is found through its own entry, whatever the
    // first one's count says.
    builder.AppendRecord(2, SampleRecord(4, 2));

    const CutSceneTable table = ReadTable(builder.bytes(), 44);
    CutSceneRecord expected = written;
    // The claimed count is kept as read; only the list follows the rule.
    expected.actorEntries.resize(c.entriesRead);
    EXPECT_EQ(table.record(1), expected);
    EXPECT_EQ(table.record(2), SampleRecord(4, 2));
  }
}

TEST(ReadCutSceneRecords, ReadsAllEntriesButOnlyTheRecordsAskedFor) {
  TableBuilder builder = SampleTable(44, 2);
  // Entry 40 lies beyond the 30 records of the second read, so its second word shows that entries
  // are read in full even when their records are not.
  builder.SetEntry(40, builder.RecordOffset(40), 0xDEADBEEFu);
  CutSceneTable table;  // used for both reads: the second must not keep records of the first
  for (const int recordCount : {44, 30}) {
    SCOPED_TRACE(recordCount);
    const MemoryFile file(builder.bytes());
    ASSERT_TRUE(ReadCutSceneRecords(file, recordCount, table));
    EXPECT_EQ(table.recordCount, recordCount);
    for (int number = 1; number <= 44; ++number) {
      SCOPED_TRACE(number);
      EXPECT_EQ(table.entries[number - 1].recordOffset, builder.RecordOffset(number));
      EXPECT_EQ(table.record(number),
                number <= recordCount ? SampleRecord(number, 2) : CutSceneRecord{});
    }
    EXPECT_EQ(table.entries[39].secondWord, 0xDEADBEEFu);
  }
}

TEST(ReadCutSceneRecords, EntriesSharingAnOffsetGiveIdenticalRecords) {
  TableBuilder builder;
  const std::int32_t offset = builder.AppendRecord(1, SampleRecord(1, 4));
  // Three entries lead to one stored record, and reading it for one cut-scene must not affect the
  // others.
  builder.SetEntry(2, offset).SetEntry(30, offset);
  const CutSceneTable table = ReadTable(builder.bytes(), 30);
  EXPECT_EQ(table.record(1), SampleRecord(1, 4));
  EXPECT_EQ(table.record(2), table.record(1));
  EXPECT_EQ(table.record(30), table.record(1));
}

TEST(ReadCutSceneRecords, RecordsInsideTheHeaderAndOffsetTableAreThoseBytes) {
  TableBuilder builder;
  // Read as a record, these bytes are 3 actors, 9 frames and a first value of 0x64636261, the
  // letters a to d with the low byte first.
  const std::uint8_t header[] = {3, 0, 9, 0, 'a', 'b', 'c', 'd'};
  builder.Patch(0, header);
  builder.SetEntry(1, 0, 77);  // record 1 is the header, entries 1 and 2, actors in entries 3..5
  builder.SetEntry(2, 16);     // record 2 starts at entry 2 itself: 16 actors, entries 5..20
  // Entry k holds the actor {1000 + k, slot -k, k meshes} when read as an actor entry.
  auto secondWordOf = [](int number) {
    // The low half becomes the slot and the high half the mesh count. For entry 3 this gives
    // 0x0003FFFD: slot 0xFFFD, which is -3, and 3 meshes.
    return static_cast<std::uint32_t>(number) << 16 | static_cast<std::uint32_t>(0x10000 - number);
  };
  for (int number = 3; number <= 20; ++number) {
    builder.SetEntry(number, 1000 + number, secondWordOf(number));
  }
  const CutSceneTable table = ReadTable(builder.bytes(), 44);

  auto actorOfEntry = [](int number) {
    return ActorEntry{1000 + number, static_cast<std::int16_t>(-number),
                      static_cast<std::int16_t>(number)};
  };
  CutSceneRecord first;
  first.actorCount = 3;
  first.frameCount = 9;
  // After the header's value come entry 1's offset 0 and second word 77, then entry 2's offset 16
  // and second word 0.
  first.values = {0x64636261, 0, 77, 16, 0};
  first.actorEntries = {actorOfEntry(3), actorOfEntry(4), actorOfEntry(5)};
  EXPECT_EQ(table.record(1), first);

  CutSceneRecord second;
  second.actorCount = 16;
  second.frameCount = 0;
  // The record starts at 16, so entry 2's offset supplies the two counts and its second word
  // supplies values[0]. Entries 3 and 4 fill the other four values, and the actors start at 16 +
  // 24 = 40, which is entry 5.
  second.values = {0, 1003, static_cast<std::int32_t>(secondWordOf(3)), 1004,
                   static_cast<std::int32_t>(secondWordOf(4))};
  for (int number = 5; number <= 20; ++number) second.actorEntries.push_back(actorOfEntry(number));
  EXPECT_EQ(table.record(2), second);
}

TEST(ReadCutSceneRecords, FieldsWhollyOrPartlyPastTheEndReadAsZero) {
  const CutSceneRecord three = SampleRecord(2, 3);
  // Cuts the file after the given number of the record's own bytes, so a case can name the cut by
  // its position in the record.
  auto tableEndingAt = [&](std::size_t bytesOfRecord) {
    TableBuilder builder;
    const auto offset = static_cast<std::size_t>(builder.AppendRecord(1, three));
    return builder.Resize(offset + bytesOfRecord).bytes();
  };
  auto withZeroActorsFrom = [&](std::size_t first) {
    CutSceneRecord record = three;
    for (std::size_t i = first; i < record.actorEntries.size(); ++i) record.actorEntries[i] = {};
    return record;
  };
  // The cut leaves 37 bytes of the record, so bytes 0..36 exist. Actor 1 starts at 32: its frame
  // offset is whole, but only one byte of its slot at 36..37 remains. A field that is partly
  // present reads as zero, not as the byte that is left.
  CutSceneRecord cutInsideSlot = withZeroActorsFrom(2);
  cutInsideSlot.actorEntries[1].objectSlot = 0;
  cutInsideSlot.actorEntries[1].meshCount = 0;
  // Seventeen bytes keep one byte of values[3], which is at 16..19. The count of 3 was read whole,
  // so three actors are still listed, all zero.
  CutSceneRecord cutInsideSoundTrack = withZeroActorsFrom(0);
  cutInsideSoundTrack.values[3] = 0;
  cutInsideSoundTrack.values[4] = 0;
  // The count asks for five entries, so the list has five and the two beyond the file are zeros.
  CutSceneRecord claimsMoreThanWritten = three;
  claimsMoreThanWritten.actorCount = 5;
  claimsMoreThanWritten.actorEntries.resize(5);

  struct Case {
    const char* name;
    Bytes bytes;
    CutSceneRecord expected;
  };
  TableBuilder atTheEnd;
  // The offset equals the file's length, so not even the first byte of the record exists.
  atTheEnd.SetEntry(1, static_cast<std::int32_t>(atTheEnd.size()));
  TableBuilder farBeyond;
  farBeyond.SetEntry(1, INT32_MAX);
  TableBuilder shortList;
  CutSceneRecord fiveClaimed = three;
  fiveClaimed.actorCount = 5;
  shortList.AppendRecord(1, fiveClaimed);

  const Case cases[] = {
      {"record at the exact end", atTheEnd.bytes(), CutSceneRecord{}},
      {"record far beyond the end", farBeyond.bytes(), CutSceneRecord{}},
      {"5 actors claimed, 3 written", shortList.bytes(), claimsMoreThanWritten},
      {"cut inside the third actor's frame offset", tableEndingAt(24 + 16 + 2),
       withZeroActorsFrom(2)},
      {"cut inside the second actor's object slot", tableEndingAt(24 + 8 + 5), cutInsideSlot},
      {"cut inside the sound-track number", tableEndingAt(17), cutInsideSoundTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTable(c.bytes, 44).record(1), c.expected);
  }
}

TEST(ReadCutSceneRecords, ShortFilesReadAsZeroPastTheirEnd) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string header;
    CutSceneRecord everyRecord;  // every entry reads as zero, so every record comes from 0
  };
  // The count 2 and frame count 7 come from the first four bytes of the file. The actors would
  // start at byte 24, past the end, so both are zero.
  CutSceneRecord twoZeroActors;
  twoZeroActors.actorCount = 2;
  twoZeroActors.frameCount = 7;
  twoZeroActors.actorEntries.resize(2);
  // In the second case the byte 1 shows up in the header, which is taken byte by byte, but not in
  // values[0], whose four bytes are incomplete. In the third, two of the four bytes of entry 1's
  // offset exist, and the offset reads as 0, not 16.
  const Case cases[] = {
      {"zero-length file", {}, std::string(8, '\0'), CutSceneRecord{}},
      {"5 bytes, first value cut",
       {2, 0, 7, 0, 1},
       std::string("\x02\0\x07\0\x01\0\0\0", 8),
       twoZeroActors},
      {"cut inside entry 1's offset",
       {2, 0, 7, 0, 0, 0, 0, 0, 0x10, 0x00},
       std::string("\x02\0\x07\0\0\0\0\0", 8),
       twoZeroActors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeaderOf(c.bytes), c.header);
    const CutSceneTable table = ReadTable(c.bytes, 44);
    for (int number = 1; number <= 44; ++number) {
      EXPECT_EQ(table.entries[number - 1], TableEntry{});
      EXPECT_EQ(table.record(number), c.everyRecord);
    }
  }
}

TEST(ReadCutSceneRecords, NegativeOffsetFailsNamingTheCutScene) {
  struct Case {
    int number;
    std::int32_t offset;
    int recordCount;
    const char* message;  // nullptr: no failure
  };
  // The last record asked for is still checked: with 30 records, a negative offset fails in entry
  // 30 and goes unnoticed in entry 31.
  const Case cases[] = {
      {7, -16, 44, "cut-scene 7 has a negative record offset (-16)"},
      {1, INT32_MIN, 30, "cut-scene 1 has a negative record offset (-2147483648)"},
      {30, -1, 30, "cut-scene 30 has a negative record offset (-1)"},
      {31, -1, 30, nullptr},  // never read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TableBuilder builder = SampleTable(44, 2);
    builder.SetEntry(c.number, c.offset);
    const MemoryFile file(builder.bytes());
    CutSceneTable table;
    const auto status = ReadCutSceneRecords(file, c.recordCount, table);
    if (c.message == nullptr) {
      EXPECT_TRUE(status);
      continue;
    }
    ASSERT_FALSE(status);
    ASSERT_TRUE(std::holds_alternative<NegativeRecordOffset>(status.error()));
    EXPECT_EQ(std::get<NegativeRecordOffset>(status.error()),
              (NegativeRecordOffset{c.number, c.offset}));
    EXPECT_EQ(DescribeTableFailure(status.error()), c.message);
    // Records before the bad entry stay filled in, while that record and all later ones are empty.
    // A caller can thus find a partly filled table after a failure.
    for (int number = 1; number <= 44; ++number) {
      EXPECT_EQ(table.record(number),
                number < c.number ? SampleRecord(number, 2) : CutSceneRecord{});
    }
  }
}

// Records 1..44, each 1000 bytes after the end of the one before, with gaps between them.
TableBuilder SpreadTable(std::int16_t actorCount = 1) {
  TableBuilder builder;
  for (int number = 1; number <= 44; ++number) {
    // The gap also separates record 1 from the offset table, so no two reads in this table touch
    // each other.
    builder.Resize(builder.size() + 1000);
    builder.AppendRecord(number, SampleRecord(number, actorCount));
  }
  return builder;
}

using Reads = RecordingFile::Reads;

// The reads that a table's records ask for: the offset table, then for each record its 24 bytes
// and, where its count is 1..99, its actor entries right after them.
Reads RecordReads(const TableBuilder& builder, int recordCount) {
  // The number of actors comes from the reader itself, so this list checks where and how much is
  // read, not the decoding. The cases with gaps use a list built from known counts instead.
  const CutSceneTable table = ReadTable(builder.bytes(), recordCount);
  // 352 is 44 entries of 8 bytes, starting after the header, which this call does not read.
  Reads reads = {{8, 352}};
  for (int number = 1; number <= recordCount; ++number) {
    const auto offset = static_cast<std::uint64_t>(builder.RecordOffset(number));
    reads.push_back({offset, 24});
    const std::size_t actors = table.record(number).actorEntries.size();
    if (actors > 0) reads.push_back({offset + 24, 8 * actors});
  }
  return reads;
}

TEST(ReadCutSceneRecords, ReadsOnlyTheOffsetTableAndTheRecordsBytes) {
  TableBuilder odd = SampleTable(44, 99);
  odd.SetEntry(3, odd.RecordOffset(1));    // shared
  odd.SetEntry(5, 4);                      // inside the header
  odd.SetEntry(10, odd.RecordOffset(40));  // out of order
  odd.SetEntry(20, INT32_MAX);             // past the end
  TableBuilder noActors = SpreadTable(0);
  // Appending again points entries 7 and 8 at new records whose counts lie just outside 1..99 on
  // either side of the samples with 0 actors.
  noActors.AppendRecord(7, SampleRecord(7, 100));
  noActors.AppendRecord(8, SampleRecord(8, -1));

  Reads spreadReads = {{8, 352}};
  const TableBuilder spread = SpreadTable(3);
  for (int number = 1; number <= 44; ++number) {
    const auto offset = static_cast<std::uint64_t>(spread.RecordOffset(number));
    spreadReads.push_back({offset, 24});
    // Three actors of 8 bytes make 24, by chance the same size as the record before them.
    spreadReads.push_back({offset + 24, 24});
  }
  struct Case {
    const char* name;
    // A reference, so the builders declared above must outlive the cases.
    const TableBuilder& table;
    int recordCount;
    Reads expected;
  };
  const Case cases[] = {
      // Only the gaps between the records are left unread.
      {"records with gaps between them", spread, 44, spreadReads},
      {"the same, 30 records", spread, 30,
       Reads(spreadReads.begin(), spreadReads.begin() + (1 + 2 * 30))},
      {"counts 0, 100 and -1 read no actor entries", noActors, 44, RecordReads(noActors, 44)},
      {"shared, out of order, in the header, past the end", odd, 44, RecordReads(odd, 44)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingFile file(c.table.bytes());
    CutSceneTable table;
    ASSERT_TRUE(ReadCutSceneRecords(file, c.recordCount, table));
    // Order, offsets and sizes must all match. Shared records are expected to be read once for
    // each entry, without any caching.
    EXPECT_EQ(file.reads(), c.expected);
  }

  // The header takes a single read of its own, of bytes 0..7.
  const RecordingFile file(testing::FullTable().bytes());
  ASSERT_TRUE(ReadTableHeader(file));
  EXPECT_EQ(file.reads(), (Reads{{0, 8}}));
}

TEST(RecordByteLength, TheRecordAndTheActorEntriesRead) {
  // The length follows the same rule as reading: 99 actors give 24 + 792 = 816 bytes, while 100 or
  // -1 give just the 24 of the record.
  const std::pair<std::int16_t, std::uint64_t> cases[] = {
      {0, 24}, {1, 32}, {99, 24 + 8 * 99}, {100, 24}, {-1, 24}};
  for (const auto& [actorCount, length] : cases) {
    EXPECT_EQ(RecordByteLength(SampleRecord(1, actorCount)), length) << actorCount;
  }
}

TEST(ReadCutSceneRecords, CountsOutsideTheTableAreKeptWithinIt) {
  // Counts below zero become 0 and counts above 44 become 44, and recordCount reports the
  // corrected number, not the one asked for.
  const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {45, 44}, {INT_MAX, 44}};
  for (const auto& [asked, read] : cases) {
    SCOPED_TRACE(asked);
    const CutSceneTable table = ReadTable(SampleTable(44, 1).bytes(), asked);
    EXPECT_EQ(table.recordCount, read);
    for (int number = 1; number <= 44; ++number) {
      EXPECT_EQ(table.record(number), number <= read ? SampleRecord(number, 1) : CutSceneRecord{});
    }
  }
}

TEST(ReadCutSceneRecords, ReadFailuresCarryTheFilesReason) {
  // The number is the index of the read that fails. Read 0 is the offset table; after it each
  // record here takes two reads, one for its 24 bytes and one for its single actor. Read 30 is
  // therefore the actor entry of cut-scene 15.
  const std::pair<const char*, std::size_t> cases[] = {
      {"offset table", 0}, {"first record", 1}, {"a later record", 30}};
  for (const auto& [name, failingRead] : cases) {
    SCOPED_TRACE(name);
    const RecordingFile file(SpreadTable().bytes(), failingRead);
    CutSceneTable table;
    const auto status = ReadCutSceneRecords(file, 44, table);
    ASSERT_FALSE(status);
    ASSERT_TRUE(std::holds_alternative<IoFailure>(status.error()));
    // A failure of the file keeps its own text, with nothing added about the table.
    EXPECT_EQ(DescribeTableFailure(status.error()),
              DescribeIoFailure(std::get<IoFailure>(status.error())));
    EXPECT_EQ(file.reads().size(), failingRead + 1);  // stops at the failure
  }
  const RecordingFile file(SampleTable(1, 1).bytes(), 0);
  const auto header = ReadTableHeader(file);
  ASSERT_FALSE(header);
  EXPECT_TRUE(std::holds_alternative<IoFailure>(header.error()));
  EXPECT_EQ(DescribeTableFailure(header.error()),
            std::string("cannot read table.bin: ") + testing::kReadFaultText);
}

}  // namespace
}  // namespace quindle
