#pragma once

#include <gtest/gtest.h>

#include "common/io.h"
#include "cutscene/table.h"

namespace quindle {

// The table that file holds, header and recordCount records, as the window reads it; a failure
// to read them fails the test.
inline CutSceneTable TableReadFrom(const RandomAccessFile& file, int recordCount) {
  CutSceneTable table;
  table.header = ReadTableHeader(file).value();
  const auto read = ReadCutSceneRecords(file, recordCount, table);
  if (!read) ADD_FAILURE() << DescribeTableFailure(read.error());
  return table;
}

inline CutSceneTable TableReadFrom(const Bytes& bytes, int recordCount) {
  return TableReadFrom(MemoryFile(bytes), recordCount);
}

}  // namespace quindle
