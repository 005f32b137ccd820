#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "objectid/objectid.h"

// What a file holds that the viewer shows without a word, or cannot show at all.
namespace quindle::cli {

// How a package differs from the table it declares.
std::vector<std::string> PackageFindings(const PakInspection& inspection);

// A table as ReadCutSceneRecords(file, recordCount, table) left it, over tableSize bytes (its
// 44 entries are read before any record). readStatus is what the reading gave: the records from
// a cut-scene with a negative offset on were not read, and only their offsets are looked at.
// With names, each actor's slot is also looked up in version's column.
std::vector<std::string> TableFindings(const CutSceneTable& table, int recordCount,
                                       std::uint64_t tableSize,
                                       const Status<TableFailure>& readStatus, GameVersion version,
                                       const ObjectIdTables* names);

// The records after the first shownCount (31..44 of a package), which the viewer never shows,
// that are not "Empty". allRecords was read with all 44 records, over tableSize bytes, and
// readStatus is what that reading gave.
std::vector<std::string> UnshownRecordFindings(const CutSceneTable& allRecords, int shownCount,
                                               std::uint64_t tableSize,
                                               const Status<TableFailure>& readStatus);

}  // namespace quindle::cli
