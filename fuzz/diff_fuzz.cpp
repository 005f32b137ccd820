// Compares the two halves of any bytes as cut-scene tables, each read as a plain table and as an
// unpacked package, and stops the run when the comparison breaks what it promises: a table is
// the same as itself, two tables read alike differ exactly when their bytes do, and comparing
// them the other way round finds as many differences.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cutscene/table.h"
#include "cutscene/table_diff.h"
#include "cutscene/table_kind.h"
#include "fuzz/check.h"

namespace {

using quindle::fuzz::Check;

struct ReadTable {
  quindle::MemoryFile file;
  quindle::CutSceneTable table;
  bool read = false;  // false: a negative record offset, which the viewer cannot read past
};

ReadTable Read(const std::uint8_t* data, std::size_t size, int recordCount) {
  ReadTable read{quindle::MemoryFile(quindle::Bytes(data, data + size)), {}, false};
  read.table.header = quindle::ReadTableHeader(read.file).value();
  read.read = quindle::ReadCutSceneRecords(read.file, recordCount, read.table).has_value();
  return read;
}

// The differences of a and b; a file in memory cannot fail to read.
std::vector<quindle::TableDifference> Compare(const ReadTable& a, const ReadTable& b) {
  auto differences = quindle::CompareTables({a.file, a.table}, {b.file, b.table});
  Check(differences.has_value());
  return std::move(differences).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t half = size / 2;
  const std::span<const std::uint8_t> bytesA(data, half);
  const std::span<const std::uint8_t> bytesB(data + half, size - half);
  const bool sameBytes = std::equal(bytesA.begin(), bytesA.end(), bytesB.begin(), bytesB.end());
  for (const int countA : {quindle::kPlainTableRecordCount, quindle::kPackageRecordCount}) {
    const ReadTable a = Read(bytesA.data(), bytesA.size(), countA);
    if (!a.read) continue;
    Check(Compare(a, a).empty());
    for (const int countB : {quindle::kPlainTableRecordCount, quindle::kPackageRecordCount}) {
      const ReadTable b = Read(bytesB.data(), bytesB.size(), countB);
      if (!b.read) continue;
      const auto differences = Compare(a, b);
      // Each difference has its line; those of b and a are the same kinds the other way round.
      for (const quindle::TableDifference& difference : differences) {
        Check(!quindle::DescribeTableDifference(difference).empty());
      }
      if (countA == countB) Check(differences.empty() == sameBytes);
      Check(Compare(b, a).size() == differences.size());
    }
  }
  return 0;
}
