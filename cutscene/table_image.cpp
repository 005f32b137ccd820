/*
 * Builds a cut-scene table's bytes from an image and, in the other direction, finds which bytes of
 * a table already read its parts leave uncovered. A build checks the image, lets Place settle an
 * offset for each record it writes, turns the header, entries and records into bytes, and has
 * WriteParts merge them with the uncovered runs. ReadEnd decides how much of a part counts in a
 * file of a given length, for reading and writing alike, so a file cut inside a field is treated
 * the same both ways. Conflicts come back as BuildFailure values, which DescribeBuildFailure
 * words; a malformed image throws instead.
 */
#include "cutscene/table_image.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/little_endian.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_layout.h"

namespace quindle {
namespace {

namespace layout = table_layout;
using little_endian::PutInt16;
using little_endian::PutInt32;
using little_endian::PutUint32;

// An entry holds its record's offset as a signed 32-bit number, so a record that starts higher
// could not be pointed to. Only the start is bound by this; the record's bytes may run past it.
constexpr std::uint64_t kLargestOffset = std::numeric_limits<std::int32_t>::max();

// Gathers the uncovered bytes, given in file order, into runs; a covered stretch or a long
// stretch of zero bytes ends a run.
class RunCollector {
 public:
  // Calls must come in rising offset order, and one that carries on an open run must start where
  // the last ended, because a run keeps only the offset of its first byte. The open run and its
  // pending zeros outlive the call, so a run may cross from one chunk into the next.
  void Add(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!open_) {
        // Zero bytes outside a run are passed over whole; a large file is mostly such.
        i += FirstNonZeroByte(bytes.subspan(i));
        // With nothing but zeros left, i stands at the size, and bytes[i] below would read past
        // the span.
        if (i == bytes.size()) break;
      }
      if (bytes[i] == 0) {
        // Zeros are only counted until a later byte shows that they lie inside the run. With 5,
        // then 31 zeros, then 7, the result is one run of 33 bytes; with 32 zeros the run closes
        // holding just the 5, and the 7 opens a new run 33 bytes after it.
        if (open_ && ++pendingZeros_ >= kZeroStretchLeftOut) Close();
        continue;
      }
      if (!open_) {
        runs_.push_back(UncoveredRun{offset + i, {}});
        open_ = true;
      }
      // The zeros held back are now known to be inside the run, so they go in before the byte that
      // follows them. This is why a run starts and ends with a byte other than zero.
      runs_.back().bytes.insert(runs_.back().bytes.end(), pendingZeros_, std::uint8_t{0});
      pendingZeros_ = 0;
      runs_.back().bytes.push_back(bytes[i]);
    }
  }
  // Pending zeros are dropped, not stored, since a built table is zero there anyway. It must be
  // called wherever a covered stretch begins, or bytes from its far side would join the run at the
  // wrong offset.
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
// offset, size bytes long.
std::uint64_t ReadEnd(TablePart::Kind kind, std::uint64_t offset, std::uint64_t size,
                      std::uint64_t length) {
  // A part that starts at or past the end has an empty read. Returning here also keeps length -
  // offset from wrapping below zero.
  if (offset >= length) return offset;
  const std::uint64_t held = length - offset;
  // For example, if a part has a four-byte field at its byte 4 and the file holds 6 bytes of the
  // part, the read ends at offset + 4 and the 2 bytes of the cut field do not count.
  if (held >= size) return offset + size;
  // The field of the first byte past the end is cut, so the reader takes none of its bytes
  // (layout::HoldsField): what it reads ends where that field starts.
  return offset + FieldOf(kind, held).start;
}

// The bytes the reader takes for table from a file of length bytes, sorted by start.
std::vector<ByteSpan> ReadSpans(const CutSceneTable& table, std::uint64_t length) {
  std::vector<ByteSpan> spans;
  for (const ReadPart& part : PartsRead(table, length)) spans.push_back(part.read);
  std::sort(spans.begin(), spans.end(),
            [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });
  return spans;
}

// Guards what later steps take for granted, so PlaceRecords and BuildTable call it before anything
// else. HeaderBytes copies the whole header into a buffer of kHeaderLength, which a longer one
// would overrun, and RecordBytes writes both the count and the list, which must tell the same
// story.
void CheckImage(const TableImage& image) {
  if (image.header.size() != kHeaderLength) {
    throw std::invalid_argument("a table's header holds 8 characters");
  }
  if (image.records.size() > kTableEntryCount) {
    throw std::invalid_argument("a table holds at most 44 records");
  }
  for (const CutSceneRecord& record : image.records) {
    if (record.actorEntries.size() != ListedActorCount(record.actorCount)) {
      throw std::invalid_argument("a record's actor list must match its actor count");
    }
  }
}

// A part with its bytes: its own, or an uncovered run's.
struct PartToWrite {
  TablePart part;
  // Empty for an uncovered run, whose bytes stay in the image; otherwise the storage that bytes
  // points into. In both cases bytes is part.size long, which WriteParts relies on when it splits
  // off what lies past the end.
  Bytes own;
  std::span<const std::uint8_t> bytes;
};

// A record to write, and where: at its entry's offset, or at a new place when it has none.
struct RecordToWrite {
  int number = 0;
  // Points into the image's records or at the shared empty record in Place, so the image must
  // outlive this.
  const CutSceneRecord* record = nullptr;
  // Set for each record once Place has succeeded, which is why BuildTable dereferences it without
  // a test.
  std::optional<std::uint64_t> offset;
};

// The first offset from start at which size bytes overlap none of spans (sorted by start).
std::uint64_t FirstFreeOffset(std::uint64_t start, std::uint64_t size,
                              const std::vector<ByteSpan>& spans) {
  std::uint64_t offset = start;
  for (const ByteSpan& span : spans) {
    // Spans are sorted by start, so once one begins at or past the end of the candidate place, no
    // later one can overlap it. With start 360, size 24 and spans [0, 360) and [370, 400), the
    // second reaches into [360, 384), so the place moves to 400.
    if (span.start >= offset + size) break;
    if (span.end > offset && span.start < span.end) offset = span.end;
  }
  return offset;
}

// Expects exactly kHeaderLength characters, as CheckImage ensures. The cast keeps the bits of
// characters above 0x7F, which may be negative as char.
Bytes HeaderBytes(const std::string& header) {
  Bytes bytes(kHeaderLength);
  std::transform(header.begin(), header.end(), bytes.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  return bytes;
}

Bytes EntryBytes(std::int32_t recordOffset, std::uint32_t secondWord) {
  Bytes bytes(layout::kEntrySize);
  PutInt32(bytes, LayoutOf(TableField::RecordOffset).offset, recordOffset);
  PutUint32(bytes, LayoutOf(TableField::SecondWord).offset, secondWord);
  return bytes;
}

TablePart Part(TablePart::Kind kind, int number, std::uint64_t offset, std::uint64_t size) {
  return TablePart{kind, number, offset, size};
}

// The bytes of a table that its parts cover, in pieces apart from each other, each with a mark
// for every byte a part has written.
class CoveredBytes {
 public:
  // Pieces for the spans, which may overlap and touch.
  explicit CoveredBytes(std::vector<ByteSpan> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });
    for (const ByteSpan& span : spans) {
      if (span.start == span.end) continue;
      // Touching spans join as well as overlapping ones, so each span lies whole in one piece and
      // a part can be written without crossing into another. Spans [0, 8), [8, 16) and [20, 24)
      // give the pieces [0, 16) and [20, 24).
      if (!pieces_.empty() && span.start <= pieces_.back().end) {
        pieces_.back().end = std::max(pieces_.back().end, span.end);
      } else {
        pieces_.push_back({span.start, span.end, {}, {}});
      }
    }
    for (Piece& piece : pieces_) {
      piece.bytes.resize(static_cast<std::size_t>(piece.end - piece.start));
      piece.written.resize(piece.bytes.size());
    }
  }

  // The piece that holds position, which some span covered.
  struct Piece {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    Bytes bytes;
    std::vector<bool> written;
  };
  // Finds the last piece that starts at or before position. The position must not lie before the
  // first piece, or after - 1 would step off the front of the list. For a position in a gap it
  // gives the piece before the gap, so BytesAt tests its index against the piece's size.
  Piece& PieceAt(std::uint64_t position) {
    const auto after =
        std::upper_bound(pieces_.begin(), pieces_.end(), position,
                         [](std::uint64_t at, const Piece& piece) { return at < piece.start; });
    return *(after - 1);
  }

  // Empties the pieces, so it works only on an rvalue. The runs come in file order with a gap
  // between neighbours, because the constructor sorted and joined the spans.
  std::vector<ByteRun> Take() && {
    std::vector<ByteRun> runs;
    runs.reserve(pieces_.size());
    for (Piece& piece : pieces_) runs.push_back({piece.start, std::move(piece.bytes)});
    return runs;
  }

 private:
  std::vector<Piece> pieces_;
};

// The bytes of a file at first, size of them, as far as covered holds them (zero elsewhere).
Bytes BytesAt(CoveredBytes& covered, std::uint64_t first, std::uint64_t size) {
  Bytes bytes(static_cast<std::size_t>(size));
  for (std::uint64_t i = 0; i < size; ++i) {
    CoveredBytes::Piece& piece = covered.PieceAt(first + i);
    const std::uint64_t at = first + i - piece.start;
    if (at < piece.bytes.size()) bytes[static_cast<std::size_t>(i)] = piece.bytes[at];
  }
  return bytes;
}

// The conflict of part with the earlier part other at the byte at position: the bytes they
// share, and the first field of part that differs, with what each gives it.
BuildFailure Disagreement(const PartToWrite& current, const TablePart& other,
                          std::uint64_t position, std::uint64_t length, CoveredBytes& covered) {
  const TablePart& part = current.part;
  BuildFailure failure;
  failure.code = BuildError::PartsDisagree;
  failure.part = part;
  failure.other = other;
  failure.fileLength = length;
  // Both parts cover position, so the shared range holds at least that byte. The read ends are
  // exclusive, and the 1 taken off makes last inclusive.
  failure.first = std::max(part.offset, other.offset);
  failure.last = std::min(ReadEnd(part.kind, part.offset, part.size, length),
                          ReadEnd(other.kind, other.offset, other.size, length)) -
                 1;
  failure.field = FieldOf(part.kind, position - part.offset);
  failure.fieldOffset = part.offset + failure.field.start;
  const auto fieldBytes = current.bytes.subspan(static_cast<std::size_t>(failure.field.start),
                                                static_cast<std::size_t>(failure.field.size));
  failure.partBytes.assign(fieldBytes.begin(), fieldBytes.end());
  // Read from what has been written so far, since the earlier part's own bytes are not passed in.
  // Bytes of the field before position already equal this part's, and bytes that no part has
  // reached yet show as zero.
  failure.otherBytes = BytesAt(covered, failure.fieldOffset, failure.field.size);
  return failure;
}

// Writes every part into a file of length zero bytes, refusing bytes that two parts give
// different values and bytes other than zero past the end. The bytes of a field that the end
// of the file cuts are left to other parts: the reader takes such a field as zero.
Result<SparseBytes, BuildFailure> WriteParts(const std::vector<PartToWrite>& parts,
                                             std::uint64_t length) {
  std::vector<ByteSpan> spans;
  spans.reserve(parts.size());
  for (const PartToWrite& each : parts) {
    const TablePart& part = each.part;
    spans.push_back({part.offset, ReadEnd(part.kind, part.offset, part.size, length)});
  }
  // The constructor takes a copy and sorts that, so spans keeps the order of parts and
  // spans[index] still belongs to parts[index].
  CoveredBytes covered(spans);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const TablePart& part = parts[index].part;
    const std::span<const std::uint8_t> bytes = parts[index].bytes;
    const ByteSpan read = spans[index];
    const auto held = static_cast<std::size_t>(read.end - read.start);
    // Bytes that the reader would not take must be zero, as it would never give them back. With a
    // file of 100 bytes and an uncovered run of 8 bytes at 96, held is 4 and the run's last 4
    // bytes must be zero. An all-zero part wholly past the end passes.
    const auto pastTheEnd = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(held),
                                         bytes.end(), [](std::uint8_t byte) { return byte != 0; });
    if (pastTheEnd != bytes.end()) {
      BuildFailure failure;
      failure.code = BuildError::PastTheEnd;
      failure.part = part;
      failure.first = read.end;
      failure.last = part.offset + part.size - 1;
      failure.fileLength = length;
      return failure;
    }
    // An empty read has no piece of its own, so PieceAt must not be asked for one.
    if (held == 0) continue;
    CoveredBytes::Piece& piece = covered.PieceAt(read.start);
    const auto start = static_cast<std::size_t>(read.start - piece.start);
    for (std::size_t i = 0; i < held; ++i) {
      const std::size_t at = start + i;
      // The mark is needed because a zero in the piece may be either untouched or written by a
      // part. Parts may overlap as long as they agree on each shared byte, zeros included.
      if (piece.written[at] && piece.bytes[at] != bytes[i]) {
        // The part that wrote the byte first is the one that gave it its value.
        const std::uint64_t position = read.start + i;
        const std::size_t earlier = static_cast<std::size_t>(
            std::find_if(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(index),
                         [&](const ByteSpan& span) {
                           return position >= span.start && position < span.end;
                         }) -
            spans.begin());
        return Disagreement(parts[index], parts[earlier].part, position, length, covered);
      }
      piece.bytes[at] = bytes[i];
      piece.written[at] = true;
    }
  }
  // Bytes between the runs belong to no part and count as zero. No run passes length, because
  // ReadEnd cuts each part that reaches the end and gives an empty read to those beyond it.
  return SparseBytes{length, std::move(covered).Take()};
}

// Two upper-case digits a byte with a space between: 10 and 255 give "0A FF". No bytes give an
// empty string.
std::string HexBytes(const Bytes& bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Both ends are inclusive, so equal ends name a single byte.
std::string ByteRange(std::uint64_t first, std::uint64_t last) {
  return first == last ? "byte " + std::to_string(first)
                       : "bytes " + std::to_string(first) + ".." + std::to_string(last);
}

}  // namespace

// Lists the header, each entry and then the records up to recordCount, each with its full place
// and the bytes actually read. Records may share bytes, so the reads can overlap and are not
// sorted; ReadSpans sorts them.
std::vector<ReadPart> PartsRead(const CutSceneTable& table, std::uint64_t length) {
  std::vector<ReadPart> parts;
  parts.reserve(1 + kTableEntryCount + static_cast<std::size_t>(std::max(table.recordCount, 0)));
  auto add = [&](TablePart::Kind kind, int number, std::uint64_t offset, std::uint64_t size) {
    // The read is held within the file while the part keeps its true offset. In a file of 100
    // bytes, a record at 500 gets the empty read [100, 100); left at 500, it would make
    // UncoveredSpans report a stretch past the end.
    const std::uint64_t start = std::min(offset, length);
    parts.push_back(
        {Part(kind, number, offset, size),
         {start, std::max(start, std::min(ReadEnd(kind, offset, size, length), length))}});
  };
  add(TablePart::Kind::Header, 0, layout::kHeaderOffset, kHeaderLength);
  for (int number = 1; number <= kTableEntryCount; ++number) {
    add(TablePart::Kind::Entry, number, layout::EntryOffset(number), layout::kEntrySize);
  }
  for (int number = 1; number <= table.recordCount; ++number) {
    const std::int32_t offset = table.entries[number - 1].recordOffset;
    if (offset < 0) continue;  // never read: the reader stops there
    add(TablePart::Kind::Record, number, static_cast<std::uint64_t>(offset),
        RecordByteLength(table.record(number)));
  }
  return parts;
}

std::vector<ByteSpan> UncoveredSpans(const CutSceneTable& table, std::uint64_t length) {
  std::vector<ByteSpan> uncovered;
  std::uint64_t position = 0;  // the first byte that no span seen so far covers
  for (const ByteSpan& span : ReadSpans(table, length)) {
    if (span.start > position) uncovered.push_back({position, span.start});
    // The larger end is kept because a span may lie inside an earlier, longer one, and moving back
    // would report covered bytes as uncovered. With reads [0, 360) and [400, 424) in a file of 500
    // bytes, the result is [360, 400) and [424, 500).
    position = std::max(position, span.end);
  }
  if (length > position) uncovered.push_back({position, length});
  return uncovered;
}

Result<std::vector<UncoveredRun>, IoFailure> UncoveredRuns(const RandomAccessFile& file,
                                                           const CutSceneTable& table) {
  constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
  const std::uint64_t length = file.Size();
  RunCollector collector;
  Bytes chunk;
  std::uint64_t position = 0;  // the first byte not yet looked at
  auto readUpTo = [&](std::uint64_t end) -> Status<IoFailure> {
    while (position < end) {
      // The chunk shrinks for the last read of a stretch, so no byte of the covered span after it
      // reaches the collector.
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, end - position)));
      auto got = file.ReadAt(position, chunk);
      if (!got) return got.error();
      if (got.value() == 0) break;  // the file shrank since its length was taken
      // A read may give fewer bytes than asked for. Only those count, and the loop goes on from
      // where they end.
      collector.Add(position, std::span(chunk).first(got.value()));
      position += got.value();
    }
    // Closing after the whole stretch, not after each chunk, keeps a run that crosses a chunk
    // border in one piece.
    collector.Close();
    return kOk;
  };
  for (const ByteSpan& span : ReadSpans(table, length)) {
    if (auto read = readUpTo(span.start); !read) return read.error();
    // Jumps over the covered bytes without reading them. Overlapping reads may end before
    // position, so it must not move back.
    position = std::max(position, span.end);
  }
  if (auto read = readUpTo(length); !read) return read.error();
  return std::move(collector).Take();
}

// Fields go to the offsets that the layout gives, not one after another, so a byte that no field
// claims stays zero.
Bytes RecordBytes(const CutSceneRecord& record) {
  Bytes bytes(static_cast<std::size_t>(RecordByteLength(record)));
  PutInt16(bytes, LayoutOf(TableField::ActorCount).offset, record.actorCount);
  PutInt16(bytes, LayoutOf(TableField::FrameCount).offset, record.frameCount);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    PutInt32(bytes, LayoutOf(ValueField(i)).offset, record.values[i]);
  }
  for (std::size_t i = 0; i < record.actorEntries.size(); ++i) {
    const std::size_t actor = layout::kRecordActors + i * layout::kActorEntrySize;
    const ActorEntry& entry = record.actorEntries[i];
    PutInt32(bytes, actor + LayoutOf(TableField::FrameOffset).offset, entry.frameOffset);
    PutInt16(bytes, actor + LayoutOf(TableField::ObjectSlot).offset, entry.objectSlot);
    PutInt16(bytes, actor + LayoutOf(TableField::MeshCount).offset, entry.meshCount);
  }
  return bytes;
}

std::string DescribeTablePart(const TablePart& part) {
  // An empty part is shown as the single byte at its offset; without the lower bound of 1, a size
  // of 0 would give a last byte before the first. A part at 360 of 24 bytes reads "bytes
  // 360..383".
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

namespace {

// The field of owner that holds the byte at of it; prefix goes before its name.
PartField FieldHolding(FieldOwner owner, std::uint64_t at, std::uint64_t start,
                       const std::string& prefix) {
  const std::span<const FieldLayout> fields = FieldsOf(owner);
  // Takes the first field that ends past the byte, which is the right one only while FieldsOf
  // lists them by rising offset. A byte past them all falls to the last field.
  const auto holding = std::find_if(fields.begin(), fields.end(), [at](const FieldLayout& each) {
    return at < each.offset + each.size;
  });
  const FieldLayout& field = holding == fields.end() ? fields.back() : *holding;
  return {start + field.offset, field.size, prefix + std::string(field.name)};
}

}  // namespace

PartField FieldOf(TablePart::Kind kind, std::uint64_t at) {
  switch (kind) {
    case TablePart::Kind::Header:
      return {at, 1, "character " + std::to_string(at + 1)};
    case TablePart::Kind::Uncovered:
      return {at, 1, "byte " + std::to_string(at)};
    case TablePart::Kind::Entry:
      return FieldHolding(FieldOwner::Entry, at, 0, "");
    case TablePart::Kind::Record:
      break;
  }
  if (at < layout::kRecordActors) return FieldHolding(FieldOwner::Record, at, 0, "");
  // Past the fixed fields the actor entries follow one another, so the division gives the entry's
  // index and at - actorStart the place inside it. The byte at kRecordActors + kActorEntrySize is
  // thus the first of actors[1].
  const std::uint64_t actor = (at - layout::kRecordActors) / layout::kActorEntrySize;
  const std::uint64_t actorStart = layout::kRecordActors + actor * layout::kActorEntrySize;
  return FieldHolding(FieldOwner::Actor, at - actorStart, actorStart,
                      "actors[" + std::to_string(actor) + "].");
}

std::string DescribeBuildFailure(const BuildFailure& failure) {
  switch (failure.code) {
    case BuildError::PartsDisagree: {
      const std::string partName = DescribeTablePart(failure.part);
      // Cuts the byte range off the part's description, so that the field's own range can follow
      // the name instead.
      const std::string fieldOwner = partName.substr(0, partName.find(" ("));
      return DescribeTablePart(failure.other) + " and " + partName + " share " +
             ByteRange(failure.first, failure.last) + " but differ first in " + failure.field.name +
             " of " + fieldOwner + " (" +
             ByteRange(failure.fieldOffset, failure.fieldOffset + failure.field.size - 1) +
             "): " + HexBytes(failure.partBytes) + " against " + HexBytes(failure.otherBytes);
    }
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

namespace {

// The records that a build of image writes, each with its offset, and the file's length then.
struct Placement {
  std::vector<RecordToWrite> records;
  std::uint64_t length = 0;
};

// Gathers the records to write, then finds places for those without an offset. It leaves overlaps
// between records with given offsets alone; WriteParts judges them by their bytes.
Result<Placement, BuildFailure> Place(const TableImage& image) {
  static const CutSceneRecord kEmptyRecord;
  std::uint64_t length = image.fileLength.value_or(std::uint64_t{kHeaderAndOffsetTableLength});

  std::vector<RecordToWrite> records;
  for (int number = 1; number <= kTableEntryCount; ++number) {
    const std::optional<std::int32_t> offset = image.entries[number - 1].recordOffset;
    const bool listed = static_cast<std::size_t>(number) <= image.records.size();
    if (!listed && offset) continue;  // its bytes are whatever the file holds there
    // A cut-scene past the list comes this far only when its entry has no offset, and then it is
    // written as the empty record.
    RecordToWrite record{number, listed ? &image.records[number - 1] : &kEmptyRecord, {}};
    if (offset) {
      if (*offset < 0) {
        BuildFailure failure;
        failure.code = BuildError::NegativeOffset;
        failure.part = Part(TablePart::Kind::Record, number, 0, RecordByteLength(*record.record));
        failure.fileLength = length;
        failure.recordOffset = *offset;
        return failure;
      }
      record.offset = static_cast<std::uint64_t>(*offset);
    }
    records.push_back(record);
  }

  // Every part but the records still to place, by where they lie.
  std::vector<ByteSpan> fixed{{0, std::uint64_t{kHeaderAndOffsetTableLength}}};
  for (const RecordToWrite& record : records) {
    if (record.offset)
      fixed.push_back({*record.offset, *record.offset + RecordByteLength(*record.record)});
  }
  for (const UncoveredRun& run : image.uncovered) {
    fixed.push_back({run.offset, run.offset + run.bytes.size()});
  }
  std::sort(fixed.begin(), fixed.end(),
            [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });

  const bool anyNewPlace =
      std::any_of(records.begin(), records.end(), [](const RecordToWrite& r) { return !r.offset; });
  // Without a new record the length stays as the image gives it, even when shorter than the header
  // and offset table, so a cut file is built at its own length.
  if (anyNewPlace) length = std::max(length, std::uint64_t{kHeaderAndOffsetTableLength});
  for (RecordToWrite& record : records) {
    if (record.offset) continue;
    const std::uint64_t size = RecordByteLength(*record.record);
    const std::uint64_t offset = FirstFreeOffset(length, size, fixed);
    if (offset > kLargestOffset) {
      BuildFailure failure;
      failure.code = BuildError::NoRoom;
      failure.part = Part(TablePart::Kind::Record, record.number, offset, size);
      failure.fileLength = length;
      return failure;
    }
    record.offset = offset;
    // The next search starts at the end of this record, so records just placed need not join
    // fixed. If length is 1000 and nothing lies beyond, records of 24 and 40 bytes go to 1000 and
    // 1024, and the file ends at 1064.
    length = offset + size;
  }
  return Placement{std::move(records), length};
}

}  // namespace

// Gives the offsets that BuildTable would use, as both go through Place, but does not compare any
// bytes. It can therefore succeed on an image whose build fails with PartsDisagree or PastTheEnd.
// Cut-scenes that the build does not write have no offset set here.
Result<RecordPlaces, BuildFailure> PlaceRecords(const TableImage& image) {
  CheckImage(image);
  auto placement = Place(image);
  if (!placement) return placement.error();
  RecordPlaces places;
  places.fileLength = placement.value().length;
  for (const RecordToWrite& record : placement.value().records) {
    places.offsets[record.number - 1] = record.offset;
  }
  return places;
}

Result<SparseBytes, BuildFailure> BuildTable(const TableImage& image) {
  CheckImage(image);
  auto placement = Place(image);
  if (!placement) return placement.error();
  const std::vector<RecordToWrite>& records = placement.value().records;
  const std::uint64_t length = placement.value().length;

  std::vector<PartToWrite> parts;
  // Reserved whole, so that no part's bytes move once a span points at them.
  parts.reserve(1 + kTableEntryCount + records.size() + image.uncovered.size());
  auto addOwn = [&](TablePart part, Bytes bytes) {
    parts.push_back({part, std::move(bytes), {}});
    // The span is taken from the element already in the list, not from the argument, which is gone
    // once the call returns.
    parts.back().bytes = parts.back().own;
  };
  addOwn(Part(TablePart::Kind::Header, 0, layout::kHeaderOffset, kHeaderLength),
         HeaderBytes(image.header));
  std::array<std::int32_t, kTableEntryCount> offsets{};
  for (int number = 1; number <= kTableEntryCount; ++number) {
    // The 0 only fills in until the loop below: Place gives a record to each entry without an
    // offset, so its true place overwrites it.
    offsets[number - 1] = image.entries[number - 1].recordOffset.value_or(0);
  }
  for (const RecordToWrite& record : records) {
    // Fits, because given offsets came from 32-bit values that are not negative, and Place refuses
    // new ones above kLargestOffset.
    offsets[record.number - 1] = static_cast<std::int32_t>(*record.offset);
  }
  for (int number = 1; number <= kTableEntryCount; ++number) {
    addOwn(Part(TablePart::Kind::Entry, number, layout::EntryOffset(number), layout::kEntrySize),
           EntryBytes(offsets[number - 1], image.entries[number - 1].secondWord));
  }
  for (const RecordToWrite& record : records) {
    Bytes bytes = RecordBytes(*record.record);
    const TablePart part =
        Part(TablePart::Kind::Record, record.number, *record.offset, bytes.size());
    addOwn(part, std::move(bytes));
  }
  // Uncovered runs go last, so in a clash with the header, an entry or a record, the run is the
  // failure's part and the other is the one written first. Their bytes are viewed in the image,
  // not copied.
  for (std::size_t i = 0; i < image.uncovered.size(); ++i) {
    const UncoveredRun& run = image.uncovered[i];
    parts.push_back(
        {Part(TablePart::Kind::Uncovered, static_cast<int>(i), run.offset, run.bytes.size()),
         {},
         run.bytes});
  }
  return WriteParts(parts, length);
}

// Gives each entry an offset of its own choosing, so a build of the result has no records left to
// place.
TableImage CompactImage(const TableImage& image) {
  TableImage compact;
  compact.header = image.header;
  compact.records = image.records;
  // Fills the list up to one record for each entry, so the loop can index both by i.
  compact.records.resize(kTableEntryCount);
  std::uint64_t next = kHeaderAndOffsetTableLength;
  for (std::size_t i = 0; i < compact.entries.size(); ++i) {
    const std::optional<std::int32_t> place = image.entries[i].recordOffset;
    compact.entries[i].secondWord = image.entries[i].secondWord;
    std::size_t shared = 0;
    // Looks for the first earlier entry with the same old offset and an equal record. Both must
    // hold: equal records at different old offsets, or without one, are written separately, and
    // unequal records at one offset could not share their bytes.
    while (shared < i && !(place && image.entries[shared].recordOffset == place &&
                           compact.records[shared] == compact.records[i])) {
      ++shared;
    }
    if (shared < i) {
      // The earlier entry already has its new offset, since entries are handled in order. If
      // entries 1 and 3 both pointed at 5000 with equal records, entry 3 takes entry 1's new
      // offset and next does not move.
      compact.entries[i].recordOffset = compact.entries[shared].recordOffset;
      continue;
    }
    compact.entries[i].recordOffset = static_cast<std::int32_t>(next);
    next += RecordByteLength(compact.records[i]);
  }
  // The file ends right after the last record written, and uncovered stays empty.
  compact.fileLength = next;
  return compact;
}

}  // namespace quindle
