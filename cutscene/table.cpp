#include "cutscene/table.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "cutscene/little_endian.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;
using little_endian::Int16At;
using little_endian::Int32At;
using little_endian::Uint32At;

// The bytes that a read actually got. A field that lies wholly or partly past them, beyond the
// end of the file, reads as zero.
class ReadBytes {
 public:
  explicit ReadBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int16_t Int16(std::size_t offset) const {
    return Holds(offset, sizeof(std::int16_t)) ? Int16At(bytes_, offset) : 0;
  }
  std::int32_t Int32(std::size_t offset) const {
    return Holds(offset, sizeof(std::int32_t)) ? Int32At(bytes_, offset) : 0;
  }
  std::uint32_t Uint32(std::size_t offset) const {
    return Holds(offset, sizeof(std::uint32_t)) ? Uint32At(bytes_, offset) : 0;
  }

 private:
  bool Holds(std::size_t offset, std::size_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

  std::span<const std::uint8_t> bytes_;
};

TableFailure ReadFailure(IoFailure io) {
  return TableFailure{TableError::ReadFailed, 0, 0, std::move(io)};
}

TableEntry DecodeEntry(const ReadBytes& offsetTable, std::size_t entry) {
  return TableEntry{offsetTable.Int32(entry + layout::kEntryRecordOffset),
                    offsetTable.Uint32(entry + layout::kEntrySecondWord)};
}

ActorEntry DecodeActor(const ReadBytes& record, std::size_t actor) {
  return ActorEntry{record.Int32(actor + layout::kActorFrameOffset),
                    record.Int16(actor + layout::kActorObjectSlot),
                    record.Int16(actor + layout::kActorMeshCount)};
}

// bytes starts at the record's offset; only the part that the record's own actor count covers
// is decoded.
CutSceneRecord DecodeRecord(const ReadBytes& bytes) {
  CutSceneRecord record;
  record.actorCount = bytes.Int16(layout::kRecordActorCount);
  record.frameCount = bytes.Int16(layout::kRecordFrameCount);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    record.values[i] = bytes.Int32(layout::kRecordValues + i * layout::kValueSize);
  }
  if (record.actorCount >= 1 && record.actorCount <= kMaxActorCount) {
    const auto count = static_cast<std::size_t>(record.actorCount);
    record.actorEntries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      record.actorEntries.push_back(
          DecodeActor(bytes, layout::kRecordActors + i * layout::kActorEntrySize));
    }
  }
  return record;
}

// Reads up to out.size() bytes at offset and gives those that the file holds.
Result<ReadBytes, TableFailure> ReadBytesAt(const RandomAccessFile& file, std::uint64_t offset,
                                            std::span<std::uint8_t> out) {
  auto got = file.ReadAt(offset, out);
  if (!got) return ReadFailure(got.error());
  return ReadBytes(out.first(got.value()));
}

}  // namespace

std::string DescribeTableFailure(const TableFailure& failure) {
  switch (failure.code) {
    case TableError::NegativeRecordOffset:
      return "cut-scene " + std::to_string(failure.cutSceneNumber) +
             " has a negative record offset (" + std::to_string(failure.recordOffset) + ")";
    case TableError::ReadFailed:
      break;
  }
  return failure.io ? DescribeIoFailure(*failure.io) : "the cut-scene table cannot be read";
}

Result<std::string, TableFailure> ReadTableHeader(const RandomAccessFile& file) {
  std::array<std::uint8_t, layout::kHeaderSize> bytes{};
  if (auto read = ReadAtZeroFilled(file, layout::kHeaderOffset, bytes); !read) {
    return ReadFailure(read.error());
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
  table.recordCount = count;
  table.records = {};

  std::array<std::uint8_t, layout::kOffsetTableSize> offsetTableBytes;
  auto offsetTable = ReadBytesAt(file, layout::kOffsetTableOffset, offsetTableBytes);
  if (!offsetTable) return offsetTable.error();
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    table.entries[i] = DecodeEntry(offsetTable.value(), i * layout::kEntrySize);
  }

  // One read per record, of as many bytes as the longest record needs: far cheaper than
  // reading its header and its actor list apart.
  std::array<std::uint8_t, layout::kMaxRecordSize> recordBytes;
  for (int number = 1; number <= count; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    if (offset < 0) {
      return TableFailure{TableError::NegativeRecordOffset, number, offset, std::nullopt};
    }
    auto record = ReadBytesAt(file, static_cast<std::uint64_t>(offset), recordBytes);
    if (!record) return record.error();
    table.records[number - 1] = DecodeRecord(record.value());
  }
  return kOk;
}

}  // namespace quindle
