// Lengths and counts come from the file, so a few bytes can claim gigabytes. These cases check
// that nothing is allocated for such claims: the largest allocation while reading stays at the
// size of the tables themselves.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "objectid/objectid.h"
#include "tests/objectid/allocation_tracker.h"
#include "tests/objectid/object_file.h"
#include "testsupport/objectid_builder.h"

namespace quindle {
namespace {

using testing::LargestAllocation;
using testing::MemoryFileOf;
using testing::ObjectIdFileBuilder;
using testing::ResetLargestAllocation;

TEST(ReadObjectIDs, HugeLengthsAndCountsAllocateNothingForThemselves) {
  const struct {
    std::string bytes;
    std::string detail;
  } cases[] = {
      {ObjectIdFileBuilder().Count(1).Length(INT32_MAX).Raw("abc").bytes(),
       "section 1: file ends inside entry 1's name"},
      {ObjectIdFileBuilder().Count(1).Length(1 << 30).bytes(),
       "section 1: file ends inside entry 1's name"},
      {ObjectIdFileBuilder().Count(INT32_MAX).Name("a").bytes(),
       "section 1: file ends inside entry 2's name"},
      {ObjectIdFileBuilder().EmptySections(1).Count(INT32_MAX).bytes(),
       "section 2: file ends inside entry 1's name"},
      {ObjectIdFileBuilder().EmptySections(2).Count(INT32_MAX).Name("b").bytes(),
       "section 3: file ends inside entry 1's value"},
      {ObjectIdFileBuilder()
           .EmptySections(5)
           .Count(3)
           .Name("c")
           .Value(1)
           .Length(INT32_MAX - 3)
           .bytes(),
       "section 6: file ends inside entry 2's name"},
  };
  for (const auto& c : cases) {
    const MemoryFile file = MemoryFileOf(c.bytes);
    ResetLargestAllocation();
    auto read = ReadObjectIDs(file);
    const std::size_t largest = LargestAllocation();
    ASSERT_FALSE(read) << c.detail;
    EXPECT_EQ(read.error().detail, c.detail);
    EXPECT_LE(largest, sizeof(ObjectIdTables)) << c.detail;
  }
}

// A count that the file cannot back is ended by the table's bounds even when every entry is as
// short as an entry can be.
TEST(ReadObjectIDs, HugeCountOfEmptyNamesStopsAtTheTablesEnd) {
  ObjectIdFileBuilder file;
  file.Count(INT32_MAX);
  for (int i = 0; i < 600; ++i) file.Length(0);
  ResetLargestAllocation();
  auto read = ReadObjectIDs(MemoryFileOf(file.bytes()));
  const std::size_t largest = LargestAllocation();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().detail, "section 1, entry 502: slot 501 outside 0..500");
  EXPECT_LE(largest, sizeof(ObjectIdTables));
}

}  // namespace
}  // namespace quindle
