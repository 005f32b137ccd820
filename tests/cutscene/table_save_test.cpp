/*
 * Checks the two steps that stand between a table and a package: RecordPastPackage looks for a
 * cut-scene that a package of 30 has no room for, and PackBuiltTable flattens and packs the bytes.
 */
#include "cutscene/table_save.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/table_builder.h"

namespace quindle {
namespace {

TEST(TableSave, APackageHoldsNoCutSceneAfterItsThirtiethThatIsNotEmpty) {
  std::vector<CutSceneRecord> records(44);
  for (int number = 1; number <= 30; ++number) {
    records[number - 1] = testing::SampleRecord(number, 2);
  }
  EXPECT_EQ(RecordPastPackage(records), std::nullopt);
  records.resize(30);
  EXPECT_EQ(RecordPastPackage(records), std::nullopt);
  records.resize(44);
  records[40].actorCount = -1;  // a count that lists no actors is not Empty either
  // Cut-scene 41 is not Empty either and was set first, but the lowest number is the one reported.
  records[33] = testing::SampleRecord(34, 2);
  const auto refusal = RecordPastPackage(records);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(*refusal, (PackageRefusal{34, 2}));
  EXPECT_EQ(DescribePackageRefusal(*refusal),
            "it holds 30 cut-scenes, and cut-scene 34 is not Empty (actor count 2)");
}

TEST(TableSave, ABuiltTableIsPackedAsThePackCommandPacksAndUnpacksToItsBytes) {
  const Bytes table = testing::SampleTable(30, 3).bytes();
  // The last of the 100 bytes after the table is given and the 99 before it are not, so flattening
  // has a gap to fill.
  const SparseBytes built{table.size() + 100, {{0, table}, {table.size() + 99, {7}}}};
  const auto package = PackBuiltTable(built);
  ASSERT_TRUE(package.has_value());
  EXPECT_EQ(package.value(), testing::PackageOf(FlatBytes(built).value(), kDefaultPackLevel));
  const MemoryFile file(package.value());
  EXPECT_EQ(UnpackPak(file).value(), FlatBytes(built).value());

  const auto empty = PackBuiltTable(SparseBytes{});
  ASSERT_FALSE(empty.has_value());
  EXPECT_TRUE(std::holds_alternative<PakFailure>(empty.error()));
}

}  // namespace
}  // namespace quindle
