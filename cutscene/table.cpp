/*
 * Decodes a cut-scene table from a random-access file into plain structs. ReadTableHeader and
 * ReadCutSceneRecords are independent: the second fills entries, records and recordCount but
 * leaves the header text alone. Record reads pass through ReadAt, which hands the decoders a
 * ByteReader over just the bytes that arrived, so a short file yields zero fields instead of an
 * error. Failures travel back as TableFailure values, which DescribeTableFailure turns into text.
 */
#include "cutscene/table.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "common/little_endian.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;

// The fields of the bytes that one read got. A field that lies wholly or partly past them,
// beyond the end of the file, reads as zero.
class ByteReader {
 public:
  // Keeps a view, not a copy, so the buffer that was read into must outlive the reader.
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int16_t Int16(std::size_t offset) const {
    return Holds(offset, sizeof(std::int16_t)) ? little_endian::Int16At(bytes_, offset)
                                               : std::int16_t{0};
  }
  std::int32_t Int32(std::size_t offset) const {
    return Holds(offset, sizeof(std::int32_t)) ? little_endian::Int32At(bytes_, offset) : 0;
  }
  std::uint32_t Uint32(std::size_t offset) const {
    return Holds(offset, sizeof(std::uint32_t)) ? little_endian::Uint32At(bytes_, offset) : 0;
  }

 private:
  bool Holds(std::size_t offset, std::size_t size) const {
    return layout::HoldsField(bytes_.size(), offset, size);
  }

  std::span<const std::uint8_t> bytes_;
};

// Reads up to out.size() bytes at offset and gives a reader of those that the file holds.
Result<ByteReader, TableFailure> ReadAt(const RandomAccessFile& file, std::uint64_t offset,
                                        std::span<std::uint8_t> out) {
  auto got = file.ReadAt(offset, out);
  if (!got) return TableFailure(got.error());
  // Cutting the view to the bytes got matters because callers pass uninitialised buffers; what
  // lies beyond would be indeterminate.
  return ByteReader(out.first(*got));
}

// entry is the byte position of the entry within the offset table, not its index; the caller
// multiplies by the entry size.
TableEntry DecodeEntry(const ByteReader& offsetTable, std::size_t entry) {
  return TableEntry{offsetTable.Int32(entry + LayoutOf(TableField::RecordOffset).offset),
                    offsetTable.Uint32(entry + LayoutOf(TableField::SecondWord).offset)};
}

ActorEntry DecodeActor(const ByteReader& actors, std::size_t actor) {
  return ActorEntry{actors.Int32(actor + LayoutOf(TableField::FrameOffset).offset),
                    actors.Int16(actor + LayoutOf(TableField::ObjectSlot).offset),
                    actors.Int16(actor + LayoutOf(TableField::MeshCount).offset)};
}

// The record at offset: its 24 bytes, then its actor entries when its count is 1..99.
Result<CutSceneRecord, TableFailure> ReadRecord(const RandomAccessFile& file,
                                                std::uint64_t offset) {
  std::array<std::uint8_t, layout::kRecordHeaderSize> headerBytes;
  auto header = ReadAt(file, offset, headerBytes);
  if (!header) return header.error();
  CutSceneRecord record;
  record.actorCount = header->Int16(LayoutOf(TableField::ActorCount).offset);
  record.frameCount = header->Int16(LayoutOf(TableField::FrameCount).offset);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    record.values[i] = header->Int32(LayoutOf(ValueField(i)).offset);
  }
  // The record keeps the count as stored, but a count of 0, -1 or 100 lists no actors, so the
  // record ends here with an empty list.
  const std::size_t count = ListedActorCount(record.actorCount);
  if (count == 0) return record;

  // Sized for the largest listed count, 99; the read below asks for just the first count entries.
  std::array<std::uint8_t, layout::kActorEntrySize * kMaxActorCount> actorBytes;
  auto actors = ReadAt(file, offset + layout::kRecordActors,
                       std::span(actorBytes).first(count * layout::kActorEntrySize));
  if (!actors) return actors.error();
  record.actorEntries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // An entry past the end of the file is still added, as zeros, so the list's length always
    // equals count.
    record.actorEntries.push_back(DecodeActor(*actors, i * layout::kActorEntrySize));
  }
  return record;
}

struct TableFailureText {
  std::string operator()(const NegativeRecordOffset& failure) const {
    return "cut-scene " + std::to_string(failure.cutSceneNumber) +
           " has a negative record offset (" + std::to_string(failure.recordOffset) + ")";
  }
  std::string operator()(const IoFailure& failure) const { return DescribeIoFailure(failure); }
};

}  // namespace

std::string DescribeTableFailure(const TableFailure& failure) {
  return std::visit(TableFailureText{}, failure);
}

// Goes by the entries held, not by actorCount: a record whose stored count is 100 covers its 24
// header bytes alone.
std::uint64_t RecordByteLength(const CutSceneRecord& record) {
  return layout::kRecordHeaderSize + layout::kActorEntrySize * record.actorEntries.size();
}

Result<std::string, TableFailure> ReadTableHeader(const RandomAccessFile& file) {
  std::array<std::uint8_t, kHeaderLength> bytes{};
  if (auto read = ReadAtZeroFilled(file, layout::kHeaderOffset, bytes); !read) {
    return TableFailure(read.error());
  }
  std::string header(bytes.size(), '\0');
  std::transform(bytes.begin(), bytes.end(), header.begin(),
                 [](std::uint8_t byte) { return static_cast<char>(byte); });
  return header;
}

Status<TableFailure> ReadCutSceneRecords(const RandomAccessFile& file, int recordCount,
                                         CutSceneTable& table) {
  // Callers pass 44 or 30; any other count is kept within the records the table holds.
  const int count = std::clamp(recordCount, 0, kTableEntryCount);
  // Set before the first read, so after a failure recordCount still gives the number asked for,
  // even though later records are zero.
  table.recordCount = count;
  // Drops what an earlier read left in the same table.
  table.records = {};

  std::array<std::uint8_t, layout::kOffsetTableSize> offsetTableBytes;
  auto offsetTable = ReadAt(file, layout::kOffsetTableOffset, offsetTableBytes);
  if (!offsetTable) return offsetTable.error();
  // All 44 entries are decoded, even when only 30 records are wanted.
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    table.entries[i] = DecodeEntry(*offsetTable, i * layout::kEntrySize);
  }

  for (int number = 1; number <= count; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    // Must come before the cast below, which would turn -1 into 18446744073709551615. An offset of
    // 0 passes and reads the record from the start of the file.
    if (offset < 0) return TableFailure(NegativeRecordOffset{number, offset});
    auto record = ReadRecord(file, static_cast<std::uint64_t>(offset));
    if (!record) return record.error();
    table.records[number - 1] = std::move(record).value();
  }
  return kOk;
}

}  // namespace quindle
