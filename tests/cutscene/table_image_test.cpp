#include "cutscene/table_image.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "testsupport/table_builder.h"
#include "testsupport/table_fixtures.h"

namespace quindle {
namespace {

using testing::NamedTable;
using testing::SampleRecord;
using testing::SampleTable;
using testing::TableBuilder;

// Everything the tool's document holds of bytes read as recordCount records.
TableImage ImageOf(const Bytes& bytes, int recordCount) {
  const MemoryFile file(bytes);
  CutSceneTable table;
  table.header = ReadTableHeader(file).value();
  const auto read = ReadCutSceneRecords(file, recordCount, table);
  if (!read) ADD_FAILURE() << DescribeTableFailure(read.error());
  TableImage image;
  image.header = table.header;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    image.entries[i] = PlannedEntry{table.entries[i].recordOffset, table.entries[i].secondWord};
  }
  image.records.assign(table.records.begin(), table.records.begin() + recordCount);
  image.fileLength = bytes.size();
  image.uncovered = UncoveredRuns(file, table).value();
  return image;
}

CutSceneTable Read(const Bytes& bytes, int recordCount) {
  CutSceneTable table;
  const MemoryFile file(bytes);
  table.header = ReadTableHeader(file).value();
  EXPECT_TRUE(ReadCutSceneRecords(file, recordCount, table).has_value());
  return table;
}

Bytes Built(const TableImage& image) {
  auto built = BuildTable(image);
  if (!built) {
    ADD_FAILURE() << DescribeBuildFailure(built.error());
    return {};
  }
  return built.value();
}

TEST(TableImageTest, EveryOddTableBuildsBackByteForByteAsTableAndAsPackage) {
  for (const NamedTable& table : testing::OddTables()) {
    SCOPED_TRACE(table.name);
    if (!table.packageOnly) {
      EXPECT_EQ(Built(ImageOf(table.bytes, 44)), table.bytes);
    }
    EXPECT_EQ(Built(ImageOf(table.bytes, 30)), table.bytes);
  }
}

TEST(TableImageTest, UncoveredRunsHoldOnlyTheBytesNoReadCoversAndLeaveOutLongZeroStretches) {
  TableBuilder builder = SampleTable(1, 1);
  const std::size_t recordEnd = builder.size();
  builder.Patch(recordEnd, Bytes{7, 0, 0, 8});
  // After 40 zero bytes, a record that only cut-scene 30 reads.
  const CutSceneRecord thirtieth = SampleRecord(30, 0);
  builder.SetEntry(30, static_cast<std::int32_t>(recordEnd + 44));
  builder.Patch(recordEnd + 44, RecordBytes(thirtieth));
  Bytes thirtiethRun = RecordBytes(thirtieth);
  // Zero bytes at either end of a run stay out: its actor count of 0 and its last value's top.
  while (thirtiethRun.back() == 0) thirtiethRun.pop_back();
  thirtiethRun.erase(thirtiethRun.begin(), thirtiethRun.begin() + 2);

  const std::vector<UncoveredRun> allRead{{recordEnd, {7, 0, 0, 8}}};
  EXPECT_EQ(ImageOf(builder.bytes(), 44).uncovered, allRead);
  const std::vector<UncoveredRun> thirtiethUnread{allRead[0], {recordEnd + 44 + 2, thirtiethRun}};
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
    const std::size_t first =
        static_cast<std::size_t>(*edited.entries[number - 1].recordOffset) + fieldOffset;
    const auto built = BuildTable(edited);
    if (built) {
      ASSERT_EQ(built.value().size(), original.size());
      for (std::size_t i = 0; i < original.size(); ++i) {
        if (i < first || i >= first + fieldSize) {
          ASSERT_EQ(built.value()[i], original[i]) << "byte " << i;
        }
      }
      const CutSceneTable reread = Read(built.value(), 44);
      EXPECT_EQ(reread.record(number), record);
    } else {
      // Refused only where another part was read from the same bytes or they lie past the end.
      const BuildFailure& failure = built.error();
      ASSERT_TRUE(failure.code == BuildError::PartsDisagree ||
                  failure.code == BuildError::PastTheEnd)
          << DescribeBuildFailure(failure);
      EXPECT_LE(failure.first, first + fieldSize - 1) << DescribeBuildFailure(failure);
      EXPECT_GE(failure.last, first) << DescribeBuildFailure(failure);
    }
  }
}

TableImage SmallImage(std::vector<CutSceneRecord> records) {
  TableImage image;
  image.header = "NEWTABLE";
  for (PlannedEntry& entry : image.entries) entry.recordOffset.reset();
  image.records = std::move(records);
  return image;
}

TEST(TableImageTest, SmallImageIsLaidOutPlainlyWithEmptyRecordsForTheMissingOnes) {
  TableImage image = SmallImage({SampleRecord(1, 2), SampleRecord(2, 0)});
  image.entries[43].secondWord = 77;
  const Bytes built = Built(image);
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
  const auto end = static_cast<std::int32_t>(builder.size());
  builder.SetEntry(4, end + 10);  // an all-zero record past the end
  // The others share cut-scene 3's record, so that none is read from the offset table.
  for (int number = 5; number <= 44; ++number) builder.SetEntry(number, builder.RecordOffset(3));
  TableImage image = ImageOf(builder.bytes(), 44);
  CutSceneRecord grown = image.records[1];
  grown.actorCount = 3;
  grown.actorEntries.push_back({1, 2, 3});
  image.records[1] = grown;
  image.entries[1].recordOffset.reset();

  const Bytes built = Built(image);
  const CutSceneTable table = Read(built, 44);
  EXPECT_EQ(table.entries[1].recordOffset, end + 10 + 24);
  EXPECT_EQ(table.record(2), grown);
  EXPECT_EQ(table.record(4), CutSceneRecord{});
  EXPECT_EQ(table.record(1), image.records[0]);
  // Everything before the old end is as it was, but entry 2 and the old place, which no part
  // holds any longer.
  const std::size_t oldPlace = static_cast<std::size_t>(builder.RecordOffset(2));
  for (std::size_t i = 0; i < static_cast<std::size_t>(end); ++i) {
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

struct RefusalCase {
  std::string name;
  std::function<void(TableImage&)> edit;
  BuildError code;
  std::string message;
};

TEST(TableImageTest, EditsThatDisagreeOrRunPastTheEndAreRefusedNamingPartsAndBytes) {
  TableBuilder builder = SampleTable(2, 1);
  builder.SetEntry(3, builder.RecordOffset(1));  // shares cut-scene 1's record
  builder.SetEntry(4, 16);                       // inside the offset table
  builder.SetEntry(5, static_cast<std::int32_t>(builder.size()) - 10);  // runs past the end
  const TableImage image = ImageOf(builder.bytes(), 44);
  const std::vector<RefusalCase> cases{
      {"shared record", [](TableImage& i) { i.records[2].frameCount = 5; },
       BuildError::PartsDisagree,
       "cut-scene 1's record (bytes 360..391) and cut-scene 3's record (bytes 360..391) share "
       "bytes 360..391 but give them different values"},
      {"record in the offset table", [](TableImage& i) { i.records[3].values[0] = 5; },
       BuildError::PartsDisagree,
       "entry 2 of the offset table (bytes 16..23) and cut-scene 4's record (bytes 16..39) "
       "share bytes 16..23 but give them different values"},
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
  TableImage image = ImageOf(Bytes{'S', 'H', 'O'}, 44);
  EXPECT_EQ(Built(image), (Bytes{'S', 'H', 'O'}));
  image.header[4] = 'X';
  ASSERT_FALSE(BuildTable(image).has_value());
  EXPECT_EQ(BuildTable(image).error().code, BuildError::PastTheEnd);
}

}  // namespace
}  // namespace quindle
