/*
 * Takes table files apart into an image, builds the image back into bytes and compares the two.
 * ImageOf collects the header, entries, records, length and the bytes that no read covers; Built
 * runs BuildTable and flattens its sparse result, so a test can edit the image between the two
 * steps. The tests also check which edits are refused and with what message, where a record
 * without an offset is placed, that very long files stay sparse, and how CompactImage lays records
 * out. What counts as uncovered depends on how many records were read, so the same file gives
 * different images for different record counts.
 */
#include "cutscene/table_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "tests/cutscene/table_reading.h"
#include "testsupport/sparse_file.h"
#include "testsupport/table_builder.h"
#include "testsupport/table_fixtures.h"

namespace quindle {
namespace {

using testing::NamedTable;
using testing::SampleRecord;
using testing::SampleTable;
using testing::TableBuilder;

// Everything the tool's document holds of a file read as recordCount records.
TableImage ImageOf(const RandomAccessFile& file, int recordCount) {
  const CutSceneTable table = TableReadFrom(file, recordCount);
  TableImage image;
  image.header = table.header;
  // Every entry gets an explicit offset, which holds its record in place when the image is built.
  // Tests reset an offset to have BuildTable choose a new place.
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    image.entries[i] = PlannedEntry{table.entries[i].recordOffset, table.entries[i].secondWord};
  }
  // Records past recordCount were not read, so they are not listed. Their bytes, where no other
  // part covers them, come in through the uncovered runs below.
  image.records.assign(table.records.begin(), table.records.begin() + recordCount);
  image.fileLength = file.Size();
  image.uncovered = UncoveredRuns(file, table).value();
  return image;
}

TableImage ImageOf(const Bytes& bytes, int recordCount) {
  return ImageOf(MemoryFile(bytes), recordCount);
}

Bytes Flat(const SparseBytes& content) {
  // FlatBytes gives nothing when it cannot get memory for the whole length, zeros included. Tests
  // with huge lengths therefore compare runs or read through SparseBytesFile instead.
  auto flat = FlatBytes(content);
  if (!flat) ADD_FAILURE() << "no memory for " << content.length << " bytes";
  return flat ? std::move(*flat) : Bytes{};
}

Bytes Built(const TableImage& image) {
  auto built = BuildTable(image);
  if (!built) {
    // ADD_FAILURE and an empty result are used because the ASSERT macros only work in functions
    // that return void.
    ADD_FAILURE() << DescribeBuildFailure(built.error());
    return {};
  }
  return Flat(built.value());
}

TEST(TableImageTest, EveryOddTableBuildsBackByteForByteAsTableAndAsPackage) {
  for (const NamedTable& table : testing::OddTables()) {
    SCOPED_TRACE(table.name);
    // Reading 44 or 30 records divides the same bytes differently between records and uncovered
    // runs, and both divisions must build back to the same file. Tables marked packageOnly are
    // tried with 30 records only.
    if (!table.packageOnly) {
      EXPECT_EQ(Built(ImageOf(table.bytes, 44)), table.bytes);
    }
    EXPECT_EQ(Built(ImageOf(table.bytes, 30)), table.bytes);
  }
}

TEST(TableImageTest, UncoveredRunsHoldOnlyTheBytesNoReadCoversAndLeaveOutLongZeroStretches) {
  TableBuilder builder = SampleTable(1, 1);
  const std::size_t recordEnd = builder.size();
  // The one record has one actor, 24 + 8 bytes from 360, so it ends at 392 and these four bytes
  // are 392..395. The next record starts 44 bytes after that end, at 436, which leaves 40 zeros
  // between.
  builder.Patch(recordEnd, Bytes{7, 0, 0, 8});
  // After 40 zero bytes, a record that only cut-scene 30 reads.
  const CutSceneRecord thirtieth = SampleRecord(30, 0);
  builder.SetEntry(30, static_cast<std::int32_t>(recordEnd + 44));
  builder.Patch(recordEnd + 44, RecordBytes(thirtieth));
  Bytes thirtiethRun = RecordBytes(thirtieth);
  // Zero bytes at either end of a run stay out: its actor count of 0 and its last value's top.
  while (thirtiethRun.back() == 0) thirtiethRun.pop_back();
  // The first two bytes are the zero actor count, so the run starts at the frame count, two bytes
  // into the record. The expected offset below adds the same 2.
  thirtiethRun.erase(thirtiethRun.begin(), thirtiethRun.begin() + 2);

  // The two zeros between 7 and 8 stay inside the run, while the 40 zeros after it separate it
  // from the next one.
  const std::vector<UncoveredRun> allRead{{recordEnd, {7, 0, 0, 8}}};
  EXPECT_EQ(ImageOf(builder.bytes(), 44).uncovered, allRead);
  const std::vector<UncoveredRun> thirtiethUnread{allRead[0], {recordEnd + 44 + 2, thirtiethRun}};
  // With only 29 records read, nothing covers cut-scene 30's record, so its bytes become a second
  // run.
  EXPECT_EQ(ImageOf(builder.bytes(), 29).uncovered, thirtiethUnread);
}

TEST(TableImageTest, RandomTablesBuildBackAndEachEditChangesOnlyItsOwnBytes) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes original = testing::RandomTable(seed);
    const TableImage image = ImageOf(original, 44);
    ASSERT_EQ(Built(image), original);

    // Each edit: a field of a record, its offset, and the new value's bytes.
    std::mt19937 random(seed);
    const int number = static_cast<int>(random() % 44) + 1;
    TableImage edited = image;
    CutSceneRecord& record = edited.records[number - 1];
    const auto newValue = static_cast<std::int32_t>(random());
    // Offsets count from the record's start: two 16-bit counts, five 32-bit values from 4, then
    // eight bytes for each actor from 24. So values[3] is at 4 + 3 * 4 = 16, and the frameOffset
    // of actor 2, counting from 0, is at 24 + 8 * 2 = 40.
    std::size_t fieldOffset = 2;  // frameCount
    std::size_t fieldSize = 2;
    if (!record.actorEntries.empty() && random() % 2 == 0) {
      const std::size_t actor = random() % record.actorEntries.size();
      record.actorEntries[actor].frameOffset = newValue;
      fieldOffset = 24 + 8 * actor;
      fieldSize = 4;
    } else if (random() % 2 == 0) {
      record.values[3] = newValue;
      fieldOffset = 16;
      fieldSize = 4;
    } else {
      record.frameCount = static_cast<std::int16_t>(newValue);
    }
    // The offset can be dereferenced because ImageOf filled in every entry. The sum is the
    // position in the file of the edited field's first byte.
    const std::size_t first =
        static_cast<std::size_t>(*edited.entries[number - 1].recordOffset) + fieldOffset;
    const auto built = BuildTable(edited);
    if (built) {
      const Bytes bytes = Flat(built.value());
      ASSERT_EQ(bytes.size(), original.size());
      for (std::size_t i = 0; i < original.size(); ++i) {
        // Bytes inside the edited field are skipped here; reading the record again below checks
        // them.
        if (i < first || i >= first + fieldSize) {
          ASSERT_EQ(bytes[i], original[i]) << "byte " << i;
        }
      }
      const CutSceneTable reread = TableReadFrom(bytes, 44);
      EXPECT_EQ(reread.record(number), record);
    } else {
      // Refused only where another part was read from the same bytes or they lie past the end.
      const BuildFailure& failure = built.error();
      ASSERT_TRUE(failure.code == BuildError::PartsDisagree ||
                  failure.code == BuildError::PastTheEnd)
          << DescribeBuildFailure(failure);
      // Together these two checks say that the reported range overlaps the edited bytes. For a
      // frameCount at 362..363, a range must start at 363 or before and end at 362 or after.
      EXPECT_LE(failure.first, first + fieldSize - 1) << DescribeBuildFailure(failure);
      EXPECT_GE(failure.last, first) << DescribeBuildFailure(failure);
      if (failure.code == BuildError::PartsDisagree) {
        // The field named is the edited one, when the edited record is the later part.
        if (failure.part.kind == TablePart::Kind::Record && failure.part.number == number) {
          EXPECT_EQ(failure.fieldOffset, first) << DescribeBuildFailure(failure);
          EXPECT_EQ(failure.field.size, fieldSize) << DescribeBuildFailure(failure);
        }
        EXPECT_NE(failure.partBytes, failure.otherBytes) << DescribeBuildFailure(failure);
      }
    }
  }
}

TableImage SmallImage(std::vector<CutSceneRecord> records) {
  TableImage image;
  image.header = "NEWTABLE";
  // Without offsets, BuildTable has to place the records itself. The length and the uncovered runs
  // keep their defaults.
  for (PlannedEntry& entry : image.entries) entry.recordOffset.reset();
  image.records = std::move(records);
  return image;
}

TEST(TableImageTest, SmallImageIsLaidOutPlainlyWithEmptyRecordsForTheMissingOnes) {
  TableImage image = SmallImage({SampleRecord(1, 2), SampleRecord(2, 0)});
  // Cut-scene 44 has no record in the list, but its second word must still be written.
  image.entries[43].secondWord = 77;
  const Bytes built = Built(image);
  // The builder appends in cut-scene order directly after the offset table: record 1 takes 40
  // bytes from 360, record 2 takes 24 from 400, and the 42 empty ones follow at 24 bytes each from
  // 424.
  TableBuilder expected;
  expected.SetHeader("NEWTABLE");
  expected.AppendRecord(1, SampleRecord(1, 2));
  expected.AppendRecord(2, SampleRecord(2, 0));
  for (int number = 3; number <= 44; ++number) expected.AppendRecord(number, CutSceneRecord{});
  expected.SetEntry(44, expected.RecordOffset(44), 77);
  EXPECT_EQ(built, expected.bytes());
}

TEST(TableImageTest, RecordWithoutOffsetMovesPastTheEndAndPastRecordsBeyondIt) {
  TableBuilder builder = SampleTable(3, 2);
  // Three records of 40 bytes from 360 end at 480. The record at 490 lies wholly past that and
  // reads as zeros.
  const auto end = static_cast<std::int32_t>(builder.size());
  builder.SetEntry(4, end + 10);  // an all-zero record past the end
  // The others share cut-scene 3's record, so that none is read from the offset table.
  for (int number = 5; number <= 44; ++number) builder.SetEntry(number, builder.RecordOffset(3));
  TableImage image = ImageOf(builder.bytes(), 44);
  CutSceneRecord grown = image.records[1];
  // The count has to change together with the list, since the count decides how many entries a
  // reader takes.
  grown.actorCount = 3;
  grown.actorEntries.push_back({1, 2, 3});
  image.records[1] = grown;
  image.entries[1].recordOffset.reset();

  const Bytes built = Built(image);
  const CutSceneTable table = TableReadFrom(built, 44);
  // The new place comes after the end of cut-scene 4's record, not merely after the old end of the
  // file: 480 + 10 + 24 = 514. Starting at 480 would have overwritten the zeros that cut-scene 4
  // reads.
  EXPECT_EQ(table.entries[1].recordOffset, end + 10 + 24);
  EXPECT_EQ(table.record(2), grown);
  EXPECT_EQ(table.record(4), CutSceneRecord{});
  EXPECT_EQ(table.record(1), image.records[0]);
  // Everything before the old end is as it was, but entry 2 and the old place, which no part
  // holds any longer.
  const std::size_t oldPlace = static_cast<std::size_t>(builder.RecordOffset(2));
  for (std::size_t i = 0; i < static_cast<std::size_t>(end); ++i) {
    // The old place is the 40 bytes that two actors needed. Entry 2 starts at 8 + 8 = 16, and only
    // its four offset bytes change; its second word at 20..23 must not.
    const bool moved = i >= oldPlace && i < oldPlace + (24 + 2 * 8);
    const bool entryTwo = i >= 16 && i < 20;
    if (!moved && !entryTwo) {
      ASSERT_EQ(built[i], builder.bytes()[i]) << "byte " << i;
    }
    if (moved) {
      ASSERT_EQ(built[i], 0) << "byte " << i;
    }
  }
}

// A field's two bytes as a conflict shows them, low byte first.
std::string HexOf(std::uint16_t field) {
  char text[8];
  // 5 gives "05 00", and -2, passed as 0xFFFE, gives "FE FF". Callers convert to an unsigned type
  // first so that the shift brings down the plain high byte.
  std::snprintf(text, sizeof text, "%02X %02X", field & 0xFF, field >> 8);
  return text;
}
std::string FrameCountBytes(const CutSceneRecord& record) {
  return HexOf(static_cast<std::uint16_t>(record.frameCount));
}
std::string MeshCountBytes(const CutSceneRecord& record) {
  return HexOf(static_cast<std::uint16_t>(record.actorEntries[0].meshCount));
}

struct RefusalCase {
  // Each edit runs on a fresh copy of one common image, so the cases do not affect each other. The
  // message is compared whole, byte ranges included.
  std::string name;
  std::function<void(TableImage&)> edit;
  BuildError code;
  std::string message;
};

TEST(TableImageTest, EditsThatDisagreeOrRunPastTheEndAreRefusedNamingPartsAndBytes) {
  // Two records of 32 bytes put cut-scene 1 at 360..391 and cut-scene 2 at 392..423, so the file
  // is 424 bytes long. The byte numbers in the messages follow from this.
  TableBuilder builder = SampleTable(2, 1);
  builder.SetEntry(3, builder.RecordOffset(1));  // shares cut-scene 1's record
  // Offset 16 is where entry 2 starts, so values[0] of this record, four bytes in, is entry 2's
  // second word at 20..23.
  builder.SetEntry(4, 16);                       // inside the offset table
  // The record starts at 414, so its values[4] lies at 434..437, past the end. A value of zero
  // there would agree with what a reader finds; the edit below makes it 5.
  builder.SetEntry(5, static_cast<std::int32_t>(builder.size()) - 10);  // runs past the end
  const TableImage image = ImageOf(builder.bytes(), 44);
  const std::vector<RefusalCase> cases{
      {"shared record", [](TableImage& i) { i.records[2].frameCount = 5; },
       BuildError::PartsDisagree,
       "cut-scene 1's record (bytes 360..391) and cut-scene 3's record (bytes 360..391) share "
       "bytes 360..391 but differ first in frameCount of cut-scene 3's record (bytes 362..363): "
       "05 00 against " +
           FrameCountBytes(image.records[0])},
      {"shared record's actor", [](TableImage& i) { i.records[2].actorEntries[0].meshCount = -2; },
       BuildError::PartsDisagree,
       "cut-scene 1's record (bytes 360..391) and cut-scene 3's record (bytes 360..391) share "
       "bytes 360..391 but differ first in actors[0].meshCount of cut-scene 3's record (bytes "
       "390..391): FE FF against " +
           MeshCountBytes(image.records[0])},
      {"record in the offset table", [](TableImage& i) { i.records[3].values[0] = 5; },
       BuildError::PartsDisagree,
       "entry 2 of the offset table (bytes 16..23) and cut-scene 4's record (bytes 16..39) "
       "share bytes 16..23 but differ first in values[0] of cut-scene 4's record (bytes 20..23): "
       "05 00 00 00 against 00 00 00 00"},
      {"past the end", [](TableImage& i) { i.records[4].values[4] = 5; }, BuildError::PastTheEnd,
       "cut-scene 5's record (bytes 414..437) runs past the end of the file (424 bytes) with "
       "bytes that are not zero (bytes 422..437)"},
      {"negative offset", [](TableImage& i) { i.entries[5].recordOffset = -4; },
       BuildError::NegativeOffset,
       "cut-scene 6's record cannot be written at the negative offset -4"},
  };
  for (const RefusalCase& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    TableImage edited = image;
    refusal.edit(edited);
    const auto built = BuildTable(edited);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().code, refusal.code);
    EXPECT_EQ(DescribeBuildFailure(built.error()), refusal.message);
  }
}

TEST(TableImageTest, ShortFileKeepsItsLengthAndAZeroRecordThereIsNoEdit) {
  // The header reads as the three letters followed by five zeros, and all entries read as zero.
  // Building must not write those zeros out, or the file would grow.
  TableImage image = ImageOf(Bytes{'S', 'H', 'O'}, 44);
  EXPECT_EQ(Built(image), (Bytes{'S', 'H', 'O'}));
  // Character 5 lies past the three bytes, and a value other than zero there cannot be kept at
  // this length.
  image.header[4] = 'X';
  ASSERT_FALSE(BuildTable(image).has_value());
  EXPECT_EQ(BuildTable(image).error().code, BuildError::PastTheEnd);
}

TEST(TableImageTest, EachByteOfAPartBelongsToItsNamedField) {
  using Kind = TablePart::Kind;
  // Both positions count from the start of the part. Characters are numbered from 1, values and
  // actors from 0. In the last case byte 813 is the second byte of the objectSlot that starts at
  // 24 + 98 * 8 + 4 = 812.
  const struct {
    Kind kind;
    std::uint64_t at;
    PartField field;
  } cases[] = {
      {Kind::Header, 0, {0, 1, "character 1"}},
      {Kind::Header, 7, {7, 1, "character 8"}},
      {Kind::Uncovered, 12, {12, 1, "byte 12"}},
      {Kind::Entry, 0, {0, 4, "recordOffset"}},
      {Kind::Entry, 3, {0, 4, "recordOffset"}},
      {Kind::Entry, 4, {4, 4, "secondWord"}},
      {Kind::Entry, 7, {4, 4, "secondWord"}},
      {Kind::Record, 1, {0, 2, "actorCount"}},
      {Kind::Record, 2, {2, 2, "frameCount"}},
      {Kind::Record, 4, {4, 4, "values[0]"}},
      {Kind::Record, 19, {16, 4, "values[3]"}},
      {Kind::Record, 23, {20, 4, "values[4]"}},
      {Kind::Record, 24, {24, 4, "actors[0].frameOffset"}},
      {Kind::Record, 28, {28, 2, "actors[0].objectSlot"}},
      {Kind::Record, 31, {30, 2, "actors[0].meshCount"}},
      {Kind::Record, 24 + 98 * 8 + 5, {24 + 98 * 8 + 4, 2, "actors[98].objectSlot"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.field.name + " at " + std::to_string(each.at));
    EXPECT_EQ(FieldOf(each.kind, each.at), each.field);
  }
}

// The bytes the runs of content hold, in all.
std::uint64_t RunBytes(const SparseBytes& content) {
  std::uint64_t total = 0;
  for (const ByteRun& run : content.runs) total += run.bytes.size();
  return total;
}

TEST(TableImageTest, ALongFileCostsOnlyTheBytesItsPartsCover) {
  TableImage image = ImageOf(SampleTable(1, 2).bytes(), 44);
  // 2^40 bytes, far too many to hold flat. Only the table and the three bytes at the very end are
  // not simply zeros between parts.
  const std::uint64_t length = std::uint64_t{1} << 40;
  image.fileLength = length;
  image.uncovered = {{length - 3, {7, 8, 9}}};
  const auto built = BuildTable(image);
  ASSERT_TRUE(built) << DescribeBuildFailure(built.error());
  EXPECT_EQ(built.value().length, length);
  // The table itself is 360 + 40 = 400 bytes, so the limit leaves room for some extra but fails if
  // the zeros in between are stored.
  EXPECT_LT(RunBytes(built.value()), 4096u);

  // Read where the reader reads, and at the last bytes: scanning a whole terabyte is no test.
  const SparseBytesFile file(built.value());
  CutSceneTable reread;
  ASSERT_TRUE(ReadCutSceneRecords(file, 44, reread));
  EXPECT_EQ(ReadTableHeader(file).value(), image.header);
  EXPECT_TRUE(std::equal(image.records.begin(), image.records.end(), reread.records.begin()));
  // The buffer's size sets how much is read: the last zero before the run and then its three
  // bytes.
  Bytes end(4);
  EXPECT_EQ(file.ReadAt(length - 4, end).value(), 4u);
  EXPECT_EQ(end, (Bytes{0, 7, 8, 9}));
}

TEST(TableImageTest, ARecordPlacedNearTheLargestOffsetEndsPastItAndThatFileBuildsBack) {
  constexpr std::uint64_t kLargestOffset = 2147483647;
  TableImage image = ImageOf(SampleTable(44, 2).bytes(), 44);
  image.records[6].actorCount = 3;
  image.records[6].actorEntries.push_back({-5, 12, 1});
  image.entries[6].recordOffset.reset();
  // Offsets are signed 32-bit numbers, so 2147483647 is the largest. The record goes to the end of
  // the file at 2147483640 and needs 24 + 3 * 8 = 48 bytes, which puts the new end past what an
  // offset can name. Only the start has to fit.
  image.fileLength = kLargestOffset - 7;
  const auto built = BuildTable(image);
  ASSERT_TRUE(built) << DescribeBuildFailure(built.error());
  EXPECT_EQ(built.value().length, kLargestOffset - 7 + 24 + 3 * std::uint64_t{8});

  // What the file holds, listed and built again, gives the same bytes.
  const SparseBytesFile file(built.value());
  const TableImage listed = ImageOf(file, 44);
  EXPECT_EQ(listed.entries[6].recordOffset, std::int32_t{kLargestOffset - 7});
  EXPECT_EQ(listed.records[6], image.records[6]);
  const auto again = BuildTable(listed);
  ASSERT_TRUE(again) << DescribeBuildFailure(again.error());
  // Runs are compared because flattening either file would take about 2 GiB.
  EXPECT_EQ(testing::NonZeroRuns(again.value()), testing::NonZeroRuns(built.value()));

  // A new place can start at the largest offset, but not past it.
  image.fileLength = kLargestOffset;
  EXPECT_TRUE(BuildTable(image));
  image.fileLength = kLargestOffset + 1;
  const auto refused = BuildTable(image);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, BuildError::NoRoom);
  EXPECT_EQ(DescribeBuildFailure(refused.error()),
            "cut-scene 7's record finds no new place below offset 2147483647");
}

TEST(TableImageTest, CompactLaysOutEveryRecordOnceInCutSceneOrderWithNothingElse) {
  TableBuilder builder;
  builder.SetHeader("COMPACT1");
  builder.Patch(builder.size(), Bytes(40, 0x5A));  // a gap of uncovered bytes
  // Cut-scene 2's record is written before cut-scene 1's, so that keeping the file's order would
  // give a different result from laying records out by number.
  builder.AppendRecord(2, SampleRecord(2, 1));
  builder.AppendRecord(1, SampleRecord(1, 3));
  builder.SetEntry(3, builder.RecordOffset(1));  // shares cut-scene 1's record
  builder.SetEntry(4, 16);                       // a record read from the offset table
  builder.SetEntry(5, builder.RecordOffset(1));  // shares it too, but is edited below
  for (int number = 6; number <= 40; ++number) builder.SetEntry(number, builder.RecordOffset(2));
  // 41..43 keep entries of offset 0; 44 shares cut-scene 2's bytes.
  builder.SetEntry(44, builder.RecordOffset(2), 99);
  builder.Patch(builder.size() + 10, Bytes{1, 2, 3});  // after a gap, at the end
  TableImage image = ImageOf(builder.bytes(), 44);
  // The entry still has cut-scene 1's offset, but the content now differs, so this record needs a
  // place of its own.
  image.records[4].frameCount = 1234;
  image.records.resize(40);  // 41..44 are not listed: they become Empty

  const TableImage compact = CompactImage(image);
  EXPECT_EQ(compact.header, "COMPACT1");
  EXPECT_TRUE(compact.uncovered.empty());
  // In cut-scene order, each after the one before. Cut-scene 3 shares cut-scene 1's place, and
  // 6..40 cut-scene 2's; 41..43 share one Empty record, which cut-scene 44 does not share, since
  // it was not at their place.
  const std::int32_t first = 360;
  const std::int32_t second = first + 24 + 3 * 8;
  const std::int32_t fourth = second + 24 + 8;
  // This record was read from entry 2's bytes, so its actor count is the low half of that entry's
  // offset, 400. That is outside 1..99, hence no actors and 24 bytes.
  const auto fourthLength = static_cast<std::int32_t>(RecordByteLength(image.records[3]));
  const std::int32_t fifth = fourth + fourthLength;
  const std::int32_t empty = fifth + 24 + 3 * 8;
  EXPECT_EQ(compact.entries[0].recordOffset, first);
  EXPECT_EQ(compact.entries[1].recordOffset, second);
  EXPECT_EQ(compact.entries[2].recordOffset, first);
  EXPECT_EQ(compact.entries[3].recordOffset, fourth);
  EXPECT_EQ(compact.entries[4].recordOffset, fifth);
  for (int number = 6; number <= 40; ++number) {
    EXPECT_EQ(compact.entries[number - 1].recordOffset, second) << number;
  }
  for (int number = 41; number <= 43; ++number) {
    EXPECT_EQ(compact.entries[number - 1].recordOffset, empty) << number;
  }
  EXPECT_EQ(compact.entries[43].recordOffset, empty + 24);
  // The second word is kept although cut-scene 44's record is not in the list.
  EXPECT_EQ(compact.entries[43].secondWord, 99u);
  // With the sizes above, the places are 360, 408, 440, 464, 512 and 536, and the file ends at
  // 560.
  const std::uint64_t length = static_cast<std::uint64_t>(empty) + 24 + 24;
  EXPECT_EQ(compact.fileLength, length);

  const Bytes built = Built(compact);
  ASSERT_EQ(built.size(), length);
  const CutSceneTable table = TableReadFrom(built, 44);
  for (int number = 1; number <= 40; ++number) {
    EXPECT_EQ(table.record(number), image.records[number - 1]) << number;
  }
  for (int number = 41; number <= 44; ++number) EXPECT_EQ(table.record(number), CutSceneRecord{});
  // Nothing is left that no record covers.
  EXPECT_TRUE(UncoveredRuns(MemoryFile(built), table).value().empty());
}

}  // namespace
}  // namespace quindle
