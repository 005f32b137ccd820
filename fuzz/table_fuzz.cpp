// Reads any bytes as a cut-scene table, both as a plain table (44 records) and as an unpacked
// package (30 records), and stops the run when the loaded table breaks what its readers promise.
#include <cstdint>
#include <variant>

#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "fuzz/check.h"

namespace {

using quindle::CutSceneRecord;
using quindle::CutSceneTable;
using quindle::fuzz::Check;

void CheckTable(const quindle::MemoryFile& file, int recordCount) {
  CutSceneTable table;
  const auto status = quindle::ReadCutSceneRecords(file, recordCount, table);
  // A file in memory cannot fail to read; a negative offset is the only failure left.
  if (!status) {
    Check(std::holds_alternative<quindle::NegativeRecordOffset>(status.error()));
    Check(!quindle::DescribeTableFailure(status.error()).empty());
  }
  Check(table.recordCount == recordCount);
  for (int number = 1; number <= quindle::kTableEntryCount; ++number) {
    const CutSceneRecord& record = table.record(number);
    Check(record.actorEntries.size() == quindle::ListedActorCount(record.actorCount));
    Check(number <= recordCount || record == CutSceneRecord{});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quindle::MemoryFile file(quindle::Bytes(data, data + size));
  const auto header = quindle::ReadTableHeader(file);
  Check(header && header.value().size() == 8);
  CheckTable(file, quindle::kPlainTableRecordCount);
  CheckTable(file, quindle::kPackageRecordCount);
  return 0;
}
