#include "cutscene/table.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/little_endian.h"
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

  // How many items of itemSize, one after another from offset, lie wholly inside the bytes.
  std::size_t WholeItems(std::size_t offset, std::size_t itemSize) const {
    return offset <= bytes_.size() ? (bytes_.size() - offset) / itemSize : 0;
  }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  bool Holds(std::size_t offset, std::size_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

  std::span<const std::uint8_t> bytes_;
};

// Bytes known to hold every field asked of them (the caller has checked with WholeItems), read
// without checking each field: actor lists are long, and this is where reading a table spends
// its time.
class HeldBytes {
 public:
  explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int16_t Int16(std::size_t offset) const { return Int16At(bytes_, offset); }
  std::int32_t Int32(std::size_t offset) const { return Int32At(bytes_, offset); }

 private:
  std::span<const std::uint8_t> bytes_;
};

TableFailure ReadFailure(IoFailure io) {
  return TableFailure{TableError::ReadFailed, 0, 0, std::move(io)};
}

TableEntry DecodeEntry(const ReadBytes& offsetTable, std::size_t entry) {
  return TableEntry{offsetTable.Int32(entry + layout::kEntryRecordOffset),
                    offsetTable.Uint32(entry + layout::kEntrySecondWord)};
}

template <typename Fields>
ActorEntry DecodeActor(const Fields& record, std::size_t actor) {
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
    // Entries wholly inside the file, then the one that its end cuts, if any; those beyond
    // are all zero.
    record.actorEntries.reserve(count);
    const std::size_t whole =
        std::min(count, bytes.WholeItems(layout::kRecordActors, layout::kActorEntrySize));
    const HeldBytes held(bytes.bytes());
    for (std::size_t i = 0; i < whole; ++i) {
      record.actorEntries.push_back(
          DecodeActor(held, layout::kRecordActors + i * layout::kActorEntrySize));
    }
    if (whole < count) {
      record.actorEntries.push_back(
          DecodeActor(bytes, layout::kRecordActors + whole * layout::kActorEntrySize));
      record.actorEntries.resize(count);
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

// Each record to read gets a window of the most bytes a record can cover, from its own offset.
// Windows that overlap or touch form one run, read at once, so that a table whose records
// follow one another costs a single read and no byte outside the windows is read.
struct ReadRun {
  std::uint64_t offset;
  std::uint64_t end;
  std::size_t bufferStart = 0;  // where the run's bytes go in the buffer of all runs
  std::size_t held = 0;         // how many of them the file holds
};

struct ReadPlan {
  std::vector<ReadRun> runs;
  std::vector<std::size_t> runOfRecord;
  std::size_t bufferLength = 0;  // at most one window per record
};

ReadPlan PlanReads(std::span<const std::uint64_t> offsets) {
  std::vector<std::size_t> byOffset(offsets.size());
  std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  ReadPlan plan;
  plan.runOfRecord.resize(offsets.size());
  for (const std::size_t record : byOffset) {
    const std::uint64_t start = offsets[record];
    const std::uint64_t end = start + layout::kMaxRecordSize;
    if (plan.runs.empty() || start > plan.runs.back().end) {
      plan.runs.push_back(ReadRun{start, end});
    } else {
      plan.runs.back().end = std::max(plan.runs.back().end, end);
    }
    plan.runOfRecord[record] = plan.runs.size() - 1;
  }
  for (ReadRun& run : plan.runs) {
    run.bufferStart = plan.bufferLength;
    plan.bufferLength += static_cast<std::size_t>(run.end - run.offset);
  }
  return plan;
}

// The bytes of the records at offsets, each record's seen from its own offset alone.
class RecordBytes {
 public:
  static Result<RecordBytes, TableFailure> Read(const RandomAccessFile& file,
                                                std::span<const std::uint64_t> offsets) {
    ReadPlan plan = PlanReads(offsets);
    RecordBytes bytes;
    bytes.buffer_.resize(plan.bufferLength);
    for (ReadRun& run : plan.runs) {
      auto got = file.ReadAt(
          run.offset, std::span(bytes.buffer_).subspan(run.bufferStart, run.end - run.offset));
      if (!got) return ReadFailure(got.error());
      run.held = got.value();
    }
    for (std::size_t record = 0; record < offsets.size(); ++record) {
      const ReadRun& run = plan.runs[plan.runOfRecord[record]];
      const auto start = static_cast<std::size_t>(offsets[record] - run.offset);
      bytes.starts_.push_back(run.bufferStart + start);
      bytes.lengths_.push_back(run.held > start ? std::min(layout::kMaxRecordSize, run.held - start)
                                                : 0);
    }
    return bytes;
  }

  ReadBytes Record(std::size_t index) const {
    return ReadBytes(std::span(buffer_).subspan(starts_[index], lengths_[index]));
  }

 private:
  Bytes buffer_;
  std::vector<std::size_t> starts_;   // of each record's window in buffer_
  std::vector<std::size_t> lengths_;  // of the part of each window that the file holds
};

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

  // The records before a negative offset are read; the failure is reported once they are in.
  std::vector<std::uint64_t> offsets;
  std::optional<TableFailure> negativeOffset;
  for (int number = 1; number <= count; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    if (offset < 0) {
      negativeOffset = TableFailure{TableError::NegativeRecordOffset, number, offset, std::nullopt};
      break;
    }
    offsets.push_back(static_cast<std::uint64_t>(offset));
  }
  auto records = RecordBytes::Read(file, offsets);
  if (!records) return records.error();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    table.records[i] = DecodeRecord(records.value().Record(i));
  }
  if (negativeOffset) return *negativeOffset;
  return kOk;
}

}  // namespace quindle
