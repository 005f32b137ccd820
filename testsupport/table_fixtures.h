#pragma once

// Tables that every reader of this system must take as they are, for the tests that build them
// back byte for byte: records that overlap, share bytes or lie in the header or the offset
// table, records at and past the end, actor lists cut short, bytes in gaps and after the
// records, files shorter than the header, the empty file.

#include <string>
#include <vector>

#include "common/io.h"

namespace quindle::testing {

struct NamedTable {
  std::string name;
  Bytes bytes;
  bool packageOnly = false;  // its entries 31..44 are negative: it opens only as a package
};

std::vector<NamedTable> OddTables();

// A table of length bytes whose entries point anywhere inside it, into the header and the
// offset table too, and at and just past its end, with actor counts around 1..99 and random
// bytes everywhere; the same seed gives the same table. No entry is negative.
Bytes RandomTable(unsigned seed);

}  // namespace quindle::testing
