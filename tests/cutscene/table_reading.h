#pragma once

#include <gtest/gtest.h>

#include "common/io.h"
#include "cutscene/table.h"

namespace quindle {

// The table that bytes hold, header and recordCount records, as the window reads it; a failure
// to read them fails the test.
inline CutSceneTable TableReadFrom(const Bytes& bytes, int recordCount) {
  const MemoryFile file(bytes);
  CutSceneTable table;
  table.header = ReadTableHeader(file).value();
  const auto read = ReadCutSceneRecords(file, recordCount, table);
  if (!read) ADD_FAILURE() << DescribeTableFailure(read.error());
  return table;
}

}  // namespace quindle
