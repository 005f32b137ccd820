// Reads any bytes as a cut-scene table, both as a plain table (44 records) and as an unpacked
// package (30 records), and stops the run when the loaded table breaks what its readers promise.
#include <cstdint>
#include <cstdlib>

#include "cutscene/table.h"

namespace {

using quindle::CutSceneRecord;
using quindle::CutSceneTable;

std::size_t ExpectedActorEntries(const CutSceneRecord& record) {
  const bool read = record.actorCount >= 1 && record.actorCount <= quindle::kMaxActorCount;
  return read ? static_cast<std::size_t>(record.actorCount) : 0;
}

void CheckTable(const quindle::MemoryFile& file, int recordCount) {
  CutSceneTable table;
  const auto status = quindle::ReadCutSceneRecords(file, recordCount, table);
  // A file in memory cannot fail to read; a negative offset is the only failure left.
  if (!status) {
    if (status.error().code != quindle::TableError::NegativeRecordOffset) std::abort();
    if (quindle::DescribeTableFailure(status.error()).empty()) std::abort();
  }
  if (table.recordCount != recordCount) std::abort();
  for (int number = 1; number <= quindle::kTableEntryCount; ++number) {
    const CutSceneRecord& record = table.record(number);
    if (record.actorEntries.size() != ExpectedActorEntries(record)) std::abort();
    if (number > recordCount && record != CutSceneRecord{}) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quindle::MemoryFile file(quindle::Bytes(data, data + size));
  const auto header = quindle::ReadTableHeader(file);
  if (!header || header.value().size() != 8) std::abort();
  CheckTable(file, quindle::kPlainTableRecordCount);
  CheckTable(file, quindle::kPackageRecordCount);
  return 0;
}
