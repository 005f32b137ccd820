#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"

// A built table turned into the package that holds it, as "cutseq build" and the window's
// saving both make one.
namespace quindle {

// A package holds cut-scenes 1 to 30; a table whose cut-scenes 31 to 44 are not all Empty
// cannot be one. The first of them that is not.
struct PackageRefusal {
  int cutSceneNumber = 0;
  std::int16_t actorCount = 0;

  bool operator==(const PackageRefusal&) const = default;
};

// The first record past those a package holds that is not Empty, among records (cut-scene 1
// first).
std::optional<PackageRefusal> RecordPastPackage(std::span<const CutSceneRecord> records);

// "it holds 30 cut-scenes, and cut-scene 31 is not Empty (actor count 2)".
std::string DescribePackageRefusal(const PackageRefusal& refusal);

// A table too long to be held in memory for packing.
struct NoMemoryForTable {
  std::uint64_t length = 0;

  bool operator==(const NoMemoryForTable&) const = default;
};

// Why a built table gives no package: it cannot be packed (PakFailure: empty, longer than a
// package can declare, no memory for zlib), or held in memory.
using PackingFailure = std::variant<PakFailure, NoMemoryForTable>;

// The package of table, packed as "cutseq pack" packs (kDefaultPackLevel).
Result<Bytes, PackingFailure> PackBuiltTable(const SparseBytes& table);

// Why a file about to be saved could not be opened again as the kind it is saved as: a package
// that does not unpack, or a table that the reader cannot read (a negative record offset among
// the records its kind reads).
using ReopenFailure = std::variant<PakFailure, TableFailure>;

std::string DescribeReopenFailure(const ReopenFailure& failure);

// Reads a table's bytes as a plain table is opened (44 records), or a package as a package is
// (unpacked, 30 records): what the window would find in the saved file.
Status<ReopenFailure> CheckTableReopens(const SparseBytes& table);
Status<ReopenFailure> CheckPackageReopens(std::span<const std::uint8_t> package);

}  // namespace quindle
