/*
 * Turns a built table into package bytes, and tries in memory whether a table or package would
 * open again. Packing checks the length, flattens the runs, then compresses; both reopening checks
 * end in one shared reading and differ there only in record count. Packing does not itself ask
 * RecordPastPackage, so that refusal is a separate step for the caller.
 */
#include "cutscene/table_save.h"

#include "cutscene/table_kind.h"

namespace quindle {

std::optional<PackageRefusal> RecordPastPackage(std::span<const CutSceneRecord> records) {
  // Index 30 is cut-scene 31, hence the + 1 below; 30 records or fewer give no refusal.
  for (std::size_t i = kPackageRecordCount; i < records.size(); ++i) {
    if (records[i].actorCount != 0) {
      return PackageRefusal{static_cast<int>(i) + 1, records[i].actorCount};
    }
  }
  return std::nullopt;
}

std::string DescribePackageRefusal(const PackageRefusal& refusal) {
  return "it holds " + std::to_string(kPackageRecordCount) + " cut-scenes, and cut-scene " +
         std::to_string(refusal.cutSceneNumber) + " is not Empty (actor count " +
         std::to_string(refusal.actorCount) + ")";
}

Result<Bytes, PackingFailure> PackBuiltTable(const SparseBytes& table) {
  // Comes before flattening, since a sparse table's length can far exceed the bytes its runs hold.
  if (auto packable = CheckPackable(table.length); !packable) {
    return PackingFailure(packable.error());
  }
  auto bytes = FlatBytes(table);
  if (!bytes) return PackingFailure(NoMemoryForTable{table.length});
  auto package = PackTable(*bytes, kDefaultPackLevel);
  if (!package) return PackingFailure(package.error());
  return std::move(package).value();
}

std::string DescribeReopenFailure(const ReopenFailure& failure) {
  if (const auto* pak = std::get_if<PakFailure>(&failure)) return DescribePakFailure(*pak);
  return DescribeTableFailure(std::get<TableFailure>(failure));
}

namespace {

Status<ReopenFailure> CheckReads(const RandomAccessFile& file, int recordCount) {
  CutSceneTable table;
  auto header = ReadTableHeader(file);
  if (!header) return ReopenFailure(header.error());
  // A negative record offset in entry 35 fails a plain table (44 records) but not a package (30).
  if (auto read = ReadCutSceneRecords(file, recordCount, table); !read) {
    return ReopenFailure(read.error());
  }
  return kOk;
}

}  // namespace

Status<ReopenFailure> CheckTableReopens(const SparseBytes& table) {
  return CheckReads(SparseBytesFile(table), kPlainTableRecordCount);
}

Status<ReopenFailure> CheckPackageReopens(std::span<const std::uint8_t> package) {
  auto table = UnpackPak(MemoryFile(Bytes(package.begin(), package.end())));
  if (!table) return ReopenFailure(table.error());
  return CheckReads(MemoryFile(std::move(table).value()), kPackageRecordCount);
}

}  // namespace quindle
