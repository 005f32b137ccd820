/*
 * Makes tables for tests in two ways: a fixed list of named odd layouts, and random bytes drawn
 * from a seed. The odd ones mostly start as a regular sample table, whose entries are then pointed
 * elsewhere or whose bytes are patched, extended or cut. Random tables long enough for an offset
 * table also get entries and plausible actor counts, so that some of their records can be read.
 */
#include "testsupport/table_fixtures.h"

#include <random>

#include "common/little_endian.h"
#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

CutSceneRecord RecordWithCount(std::int16_t actorCount) {
  // Made with no actor entries before the count is replaced, so the record takes 24 bytes whatever
  // it claims.
  CutSceneRecord record = SampleRecord(7, 0);
  record.actorCount = actorCount;
  return record;
}

}  // namespace

std::vector<NamedTable> OddTables() {
  std::vector<NamedTable> tables;
  tables.push_back({"sample of 44 records", SampleTable(44, 3).bytes()});
  tables.push_back({"full table", FullTable().bytes()});

  TableBuilder shared = SampleTable(2, 2);
  // Entry 2 keeps its own record; the other 43 entries share the one at 360.
  for (int number = 3; number <= 44; ++number) shared.SetEntry(number, shared.RecordOffset(1), 7);
  tables.push_back({"records sharing bytes", shared.bytes()});

  TableBuilder overlapping = SampleTable(3, 4);
  // Read from here, the count is the low half of the value 1002; from entry 3's place it is 10010,
  // the second actor's frame offset.
  overlapping.SetEntry(2, overlapping.RecordOffset(1) + 8);       // inside record 1's values
  overlapping.SetEntry(3, overlapping.RecordOffset(1) + 24 + 8);  // its second actor
  tables.push_back({"overlapping records", overlapping.bytes()});

  TableBuilder inHeader = SampleTable(1, 1);
  inHeader.SetHeader("\x02\0\x05\0ABCD");
  // Offset 16 is entry 2 itself, and the last record starts at entry 44's second word and runs on
  // into record 1.
  inHeader.SetEntry(2, 0).SetEntry(3, 16).SetEntry(4, kHeaderAndOffsetTableLength - 4);
  tables.push_back({"records in the header and the offset table", inHeader.bytes()});

  TableBuilder atTheEnd = SampleTable(2, 2);
  const auto end = static_cast<std::int32_t>(atTheEnd.size());
  // The table is 440 bytes long, so these lie at 440, 1440 and 430; the last has ten bytes left,
  // fewer than the 24 before an actor list.
  atTheEnd.SetEntry(3, end).SetEntry(4, end + 1000).SetEntry(5, end - 10);
  tables.push_back({"records at and past the end", atTheEnd.bytes()});

  TableBuilder cutShort = SampleTable(1, 1);
  const Bytes longRecordHead = {5, 0, 9, 0};  // claims 5 actors; the file ends after two
  const std::size_t longRecord = cutShort.size();
  // The head goes in at 392 and the table then grows to 435, its zeros ending three bytes into a
  // third actor.
  cutShort.Patch(longRecord, longRecordHead).Resize(longRecord + (24 + 8 * 2 + 3));
  cutShort.SetEntry(2, static_cast<std::int32_t>(longRecord));
  tables.push_back({"actor list running past the end", cutShort.bytes()});

  TableBuilder gaps = SampleTable(0, 0);
  gaps.AppendRecord(1, RecordWithCount(100));
  gaps.Patch(gaps.size(), Bytes(20, 0xEE));
  gaps.AppendRecord(2, RecordWithCount(-1));
  gaps.Patch(gaps.size(), Bytes{1, 2, 3});
  gaps.AppendRecord(3, RecordWithCount(0));
  gaps.Patch(gaps.size() + 100, Bytes{0x55});  // after 100 zero bytes
  // Copies nothing, but still adds 40 zero bytes.
  gaps.Patch(gaps.size() + 40, Bytes{});
  tables.push_back({"counts outside 1..99 with bytes in the gaps and after", gaps.bytes()});

  TableBuilder package = SampleTable(30, 2);
  for (int number = 31; number <= 44; ++number) package.SetEntry(number, -1 - number, 99);
  package.Patch(package.size(), Bytes(16, 0));
  tables.push_back({"30 records and negative unread entries", package.bytes(), true});

  tables.push_back({"five bytes", Bytes{'S', 'H', 'O', 'R', 'T'}});
  tables.push_back({"empty file", Bytes{}});
  Bytes offsetTableCut = SampleTable(0, 0).SetHeader("CUT OFF!").bytes();
  // Leaves the header, 11 whole entries and the first word of the twelfth; entry 1 then points at
  // 40, inside what remains.
  offsetTableCut.resize(100);
  little_endian::PutInt32(offsetTableCut, 8, 40);
  tables.push_back({"offset table cut short", offsetTableCut});
  return tables;
}

Bytes RandomTable(unsigned seed) {
  std::mt19937 random(seed);
  auto uniform = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  Bytes bytes(static_cast<std::size_t>(uniform(0, 3000)));
  for (std::uint8_t& byte : bytes) {
    // Mostly zero, so that long zero stretches and short ones both occur.
    byte = uniform(0, 2) == 0 ? static_cast<std::uint8_t>(uniform(0, 255)) : std::uint8_t{0};
  }
  const auto length = static_cast<std::int64_t>(bytes.size());
  if (bytes.size() >= static_cast<std::size_t>(kHeaderAndOffsetTableLength)) {
    for (int number = 1; number <= 44; ++number) {
      // The range goes 30 past the length, so some entries point at or beyond the end.
      const auto offset = static_cast<std::int32_t>(uniform(0, length + 30));
      const std::size_t entry = 8 + 8 * static_cast<std::size_t>(number - 1);
      little_endian::PutInt32(bytes, entry, offset);
      const std::size_t countAt = static_cast<std::size_t>(offset);
      // A count is written only where both its bytes fit and the header and offset table stay
      // untouched.
      if (countAt >= static_cast<std::size_t>(kHeaderAndOffsetTableLength) &&
          countAt + 2 <= bytes.size()) {
        // Multiples of 5 are kept, so 100 can occur; others shrink, 37 to 1, which keeps most
        // lists short. The remainder keeps the sign, so -2 stays -2.
        const auto count = static_cast<std::int16_t>(uniform(-2, 101));
        little_endian::PutInt16(bytes, countAt,
                                count % 5 == 0 ? count : static_cast<std::int16_t>(count % 12));
      }
    }
  } else {
    // Replaces the random bytes, so tables too short for an offset table differ only in length.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0x11});  // entries of positive offsets
  }
  return bytes;
}

}  // namespace quindle::testing
