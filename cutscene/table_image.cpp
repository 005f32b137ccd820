#include "cutscene/table_image.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "common/little_endian.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;
using little_endian::PutInt16;
using little_endian::PutInt32;
using little_endian::PutUint32;

constexpr std::uint64_t kFixedPartsEnd = layout::kOffsetTableOffset + layout::kOffsetTableSize;
constexpr std::uint64_t kLargestOffset = std::numeric_limits<std::int32_t>::max();

struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Gathers the uncovered bytes, given in file order, into runs; a covered stretch or a long
// stretch of zero bytes ends a run.
class RunCollector {
 public:
  void Add(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == 0) {
        if (open_ && ++pendingZeros_ >= kZeroStretchLeftOut) Close();
        continue;
      }
      if (!open_) {
        runs_.push_back(UncoveredRun{offset + i, {}});
        open_ = true;
      }
      runs_.back().bytes.insert(runs_.back().bytes.end(), pendingZeros_, std::uint8_t{0});
      pendingZeros_ = 0;
      runs_.back().bytes.push_back(bytes[i]);
    }
  }
  void Close() {
    open_ = false;
    pendingZeros_ = 0;
  }
  std::vector<UncoveredRun> Take() && { return std::move(runs_); }

 private:
  std::vector<UncoveredRun> runs_;
  bool open_ = false;
  std::size_t pendingZeros_ = 0;
};

// The end of the bytes that the reader takes from a file of length bytes for a part of kind at
// offset, size bytes long. A field that the end of the file cuts reads as zero, whatever bytes
// of it the file holds; the header is read byte by byte.
std::uint64_t ReadEnd(TablePart::Kind kind, std::uint64_t offset, std::uint64_t size,
                      std::uint64_t length) {
  if (offset >= length) return offset;
  if (length - offset >= size) return offset + size;
  const std::uint64_t held = length - offset;  // fewer than size
  switch (kind) {
    case TablePart::Kind::Header:
    case TablePart::Kind::Uncovered:
      return length;
    case TablePart::Kind::Entry:
      return offset + (held >= layout::kEntrySecondWord ? layout::kEntrySecondWord : 0);
    case TablePart::Kind::Record:
      break;
  }
  if (held < layout::kRecordHeaderSize) {
    if (held < layout::kRecordValues) return offset + held / 2 * 2;  // two int16 fields
    return offset + layout::kRecordValues +
           (held - layout::kRecordValues) / layout::kValueSize * layout::kValueSize;
  }
  const std::uint64_t actors = held - layout::kRecordActors;
  const std::uint64_t inActor = actors % layout::kActorEntrySize;
  const std::uint64_t fieldEnd = inActor >= layout::kActorMeshCount    ? layout::kActorMeshCount
                                 : inActor >= layout::kActorObjectSlot ? layout::kActorObjectSlot
                                                                       : 0;
  return offset + layout::kRecordActors + actors - inActor + fieldEnd;
}

// The bytes the reader takes for table from a file of length bytes, sorted by start.
std::vector<Span> ReadSpans(const CutSceneTable& table, std::uint64_t length) {
  std::vector<Span> spans;
  auto add = [&](TablePart::Kind kind, std::uint64_t offset, std::uint64_t size) {
    spans.push_back({std::min(offset, length), ReadEnd(kind, offset, size, length)});
  };
  add(TablePart::Kind::Header, layout::kHeaderOffset, layout::kHeaderSize);
  for (int number = 1; number <= kTableEntryCount; ++number) {
    add(TablePart::Kind::Entry, layout::EntryOffset(number), layout::kEntrySize);
  }
  for (int number = 1; number <= table.recordCount; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    if (offset < 0) continue;  // never read: the reader stops there
    add(TablePart::Kind::Record, static_cast<std::uint64_t>(offset),
        RecordByteLength(table.record(number)));
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  return spans;
}

void CheckImage(const TableImage& image) {
  if (image.header.size() != layout::kHeaderSize) {
    throw std::invalid_argument("a table's header holds 8 characters");
  }
  if (image.records.size() > kTableEntryCount) {
    throw std::invalid_argument("a table holds at most 44 records");
  }
  for (const CutSceneRecord& record : image.records) {
    const bool read = record.actorCount >= 1 && record.actorCount <= kMaxActorCount;
    const std::size_t expected = read ? static_cast<std::size_t>(record.actorCount) : 0;
    if (record.actorEntries.size() != expected) {
      throw std::invalid_argument("a record's actor list must match its actor count");
    }
  }
}

struct PartToWrite {
  TablePart part;
  Bytes bytes;
};

// A record to write, and where: at its entry's offset, or at a new place when it has none.
struct RecordToWrite {
  int number = 0;
  const CutSceneRecord* record = nullptr;
  std::optional<std::uint64_t> offset;
};

// The first offset from start at which size bytes overlap none of spans (sorted by start).
std::uint64_t FirstFreeOffset(std::uint64_t start, std::uint64_t size,
                              const std::vector<Span>& spans) {
  std::uint64_t offset = start;
  for (const Span& span : spans) {
    if (span.start >= offset + size) break;
    if (span.end > offset && span.start < span.end) offset = span.end;
  }
  return offset;
}

Bytes HeaderBytes(const std::string& header) {
  Bytes bytes(layout::kHeaderSize);
  std::transform(header.begin(), header.end(), bytes.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  return bytes;
}

Bytes EntryBytes(std::int32_t recordOffset, std::uint32_t secondWord) {
  Bytes bytes(layout::kEntrySize);
  PutInt32(bytes, layout::kEntryRecordOffset, recordOffset);
  PutUint32(bytes, layout::kEntrySecondWord, secondWord);
  return bytes;
}

TablePart Part(TablePart::Kind kind, int number, std::uint64_t offset, std::uint64_t size) {
  return TablePart{kind, number, offset, size};
}

// Whether part wrote the byte at position of a file of length bytes.
bool Wrote(const TablePart& part, std::uint64_t position, std::uint64_t length) {
  return position >= part.offset && position < ReadEnd(part.kind, part.offset, part.size, length);
}

// Writes every part into a file of length zero bytes, refusing bytes that two parts give
// different values and bytes other than zero past the end. The bytes of a field that the end
// of the file cuts are left to other parts: the reader takes such a field as zero.
Result<Bytes, BuildFailure> WriteParts(const std::vector<PartToWrite>& parts,
                                       std::uint64_t length) {
  Bytes file(static_cast<std::size_t>(length));
  std::vector<bool> written(file.size());
  for (auto current = parts.begin(); current != parts.end(); ++current) {
    const TablePart& part = current->part;
    const Bytes& bytes = current->bytes;
    const std::uint64_t readEnd = ReadEnd(part.kind, part.offset, part.size, length);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint64_t position = part.offset + i;
      if (position >= readEnd) {
        if (bytes[i] == 0) continue;
        BuildFailure failure{BuildError::PastTheEnd, part, {}, 0, 0, length, 0};
        failure.first = readEnd;
        failure.last = part.offset + part.size - 1;
        return failure;
      }
      const auto at = static_cast<std::size_t>(position);
      if (written[at] && file[at] != bytes[i]) {
        // The part that wrote the byte first is the one that gave it its value.
        const auto earlier = std::find_if(parts.begin(), current, [&](const PartToWrite& p) {
          return Wrote(p.part, at, length);
        });
        const TablePart& other = earlier->part;
        BuildFailure failure{BuildError::PartsDisagree, part, other, 0, 0, length, 0};
        failure.first = std::max(part.offset, other.offset);
        failure.last = std::min(readEnd, ReadEnd(other.kind, other.offset, other.size, length)) - 1;
        return failure;
      }
      file[at] = bytes[i];
      written[at] = true;
    }
  }
  return file;
}

std::string ByteRange(std::uint64_t first, std::uint64_t last) {
  return first == last ? "byte " + std::to_string(first)
                       : "bytes " + std::to_string(first) + ".." + std::to_string(last);
}

}  // namespace

Result<std::vector<UncoveredRun>, IoFailure> UncoveredRuns(const RandomAccessFile& file,
                                                           const CutSceneTable& table) {
  constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
  const std::uint64_t length = file.Size();
  RunCollector collector;
  Bytes chunk;
  std::uint64_t position = 0;  // the first byte not yet looked at
  auto readUpTo = [&](std::uint64_t end) -> Status<IoFailure> {
    while (position < end) {
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, end - position)));
      auto got = file.ReadAt(position, chunk);
      if (!got) return got.error();
      if (got.value() == 0) break;  // the file shrank since its length was taken
      collector.Add(position, std::span(chunk).first(got.value()));
      position += got.value();
    }
    collector.Close();
    return kOk;
  };
  for (const Span& span : ReadSpans(table, length)) {
    if (auto read = readUpTo(span.start); !read) return read.error();
    position = std::max(position, span.end);
  }
  if (auto read = readUpTo(length); !read) return read.error();
  return std::move(collector).Take();
}

Bytes RecordBytes(const CutSceneRecord& record) {
  Bytes bytes(static_cast<std::size_t>(RecordByteLength(record)));
  PutInt16(bytes, layout::kRecordActorCount, record.actorCount);
  PutInt16(bytes, layout::kRecordFrameCount, record.frameCount);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    PutInt32(bytes, layout::kRecordValues + i * layout::kValueSize, record.values[i]);
  }
  for (std::size_t i = 0; i < record.actorEntries.size(); ++i) {
    const std::size_t actor = layout::kRecordActors + i * layout::kActorEntrySize;
    const ActorEntry& entry = record.actorEntries[i];
    PutInt32(bytes, actor + layout::kActorFrameOffset, entry.frameOffset);
    PutInt16(bytes, actor + layout::kActorObjectSlot, entry.objectSlot);
    PutInt16(bytes, actor + layout::kActorMeshCount, entry.meshCount);
  }
  return bytes;
}

std::string DescribeTablePart(const TablePart& part) {
  const std::string bytes =
      " (" + ByteRange(part.offset, part.offset + std::max<std::uint64_t>(part.size, 1) - 1) + ")";
  switch (part.kind) {
    case TablePart::Kind::Header:
      return "the header" + bytes;
    case TablePart::Kind::Entry:
      return "entry " + std::to_string(part.number) + " of the offset table" + bytes;
    case TablePart::Kind::Record:
      return "cut-scene " + std::to_string(part.number) + "'s record" + bytes;
    case TablePart::Kind::Uncovered:
      return "uncovered run " + std::to_string(part.number) + bytes;
  }
  return "a part of the table" + bytes;
}

std::string DescribeBuildFailure(const BuildFailure& failure) {
  switch (failure.code) {
    case BuildError::PartsDisagree:
      return DescribeTablePart(failure.other) + " and " + DescribeTablePart(failure.part) +
             " share " + ByteRange(failure.first, failure.last) + " but give them different values";
    case BuildError::PastTheEnd:
      return DescribeTablePart(failure.part) + " runs past the end of the file (" +
             std::to_string(failure.fileLength) + " bytes) with bytes that are not zero (" +
             ByteRange(failure.first, failure.last) + ")";
    case BuildError::NegativeOffset:
      return "cut-scene " + std::to_string(failure.part.number) +
             "'s record cannot be written at the negative offset " +
             std::to_string(failure.recordOffset);
    case BuildError::NoRoom:
      return "cut-scene " + std::to_string(failure.part.number) +
             "'s record finds no new place below offset " + std::to_string(kLargestOffset);
  }
  return "the table cannot be built";
}

Result<Bytes, BuildFailure> BuildTable(const TableImage& image) {
  CheckImage(image);
  static const CutSceneRecord kEmptyRecord;
  std::uint64_t length = image.fileLength.value_or(kFixedPartsEnd);

  std::vector<RecordToWrite> records;
  for (int number = 1; number <= kTableEntryCount; ++number) {
    const std::optional<std::int32_t> offset = image.entries[number - 1].recordOffset;
    const bool listed = static_cast<std::size_t>(number) <= image.records.size();
    if (!listed && offset) continue;  // its bytes are whatever the file holds there
    RecordToWrite record{number, listed ? &image.records[number - 1] : &kEmptyRecord, {}};
    if (offset) {
      if (*offset < 0) {
        BuildFailure failure{BuildError::NegativeOffset, {}, {}, 0, 0, length, *offset};
        failure.part = Part(TablePart::Kind::Record, number, 0, RecordByteLength(*record.record));
        return failure;
      }
      record.offset = static_cast<std::uint64_t>(*offset);
    }
    records.push_back(record);
  }

  // Every part but the records still to place, by where they lie.
  std::vector<Span> fixed{{0, kFixedPartsEnd}};
  for (const RecordToWrite& record : records) {
    if (record.offset)
      fixed.push_back({*record.offset, *record.offset + RecordByteLength(*record.record)});
  }
  for (const UncoveredRun& run : image.uncovered) {
    fixed.push_back({run.offset, run.offset + run.bytes.size()});
  }
  std::sort(fixed.begin(), fixed.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });

  const bool anyNewPlace =
      std::any_of(records.begin(), records.end(), [](const RecordToWrite& r) { return !r.offset; });
  if (anyNewPlace) length = std::max(length, kFixedPartsEnd);
  for (RecordToWrite& record : records) {
    if (record.offset) continue;
    const std::uint64_t size = RecordByteLength(*record.record);
    const std::uint64_t offset = FirstFreeOffset(length, size, fixed);
    if (offset > kLargestOffset) {
      BuildFailure failure{BuildError::NoRoom, {}, {}, 0, 0, length, 0};
      failure.part = Part(TablePart::Kind::Record, record.number, offset, size);
      return failure;
    }
    record.offset = offset;
    length = offset + size;
  }

  std::vector<PartToWrite> parts;
  parts.push_back({Part(TablePart::Kind::Header, 0, layout::kHeaderOffset, layout::kHeaderSize),
                   HeaderBytes(image.header)});
  std::array<std::int32_t, kTableEntryCount> offsets{};
  for (int number = 1; number <= kTableEntryCount; ++number) {
    offsets[number - 1] = image.entries[number - 1].recordOffset.value_or(0);
  }
  for (const RecordToWrite& record : records) {
    offsets[record.number - 1] = static_cast<std::int32_t>(*record.offset);
  }
  for (int number = 1; number <= kTableEntryCount; ++number) {
    parts.push_back(
        {Part(TablePart::Kind::Entry, number, layout::EntryOffset(number), layout::kEntrySize),
         EntryBytes(offsets[number - 1], image.entries[number - 1].secondWord)});
  }
  for (const RecordToWrite& record : records) {
    Bytes bytes = RecordBytes(*record.record);
    parts.push_back({Part(TablePart::Kind::Record, record.number, *record.offset, bytes.size()),
                     std::move(bytes)});
  }
  for (std::size_t i = 0; i < image.uncovered.size(); ++i) {
    const UncoveredRun& run = image.uncovered[i];
    parts.push_back(
        {Part(TablePart::Kind::Uncovered, static_cast<int>(i), run.offset, run.bytes.size()),
         run.bytes});
  }
  return WriteParts(parts, length);
}

}  // namespace quindle
