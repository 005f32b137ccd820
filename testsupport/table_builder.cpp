/*
 * Lays out cut-scene tables in one byte buffer and makes sample records, tables and packages with
 * it. The buffer starts as a zero header and zero entries; each record goes at the current end,
 * and AppendRecord then writes its offset back into the entry, so the order of the calls decides
 * where records lie. Fields are put in place at their layout's offsets, so room is made before
 * they are written. Claimed counts are not compared with the lists given, while a bad entry number
 * or a record start too large for 32 bits throws.
 */
#include "testsupport/table_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "common/little_endian.h"
#include "cutscene/pak.h"
#include "cutscene/pak_layout.h"
#include "cutscene/table_fields.h"
#include "cutscene/table_image.h"
#include "cutscene/table_layout.h"

namespace quindle::testing {
namespace {

namespace layout = table_layout;
using little_endian::Int32At;
using little_endian::PutInt16;
using little_endian::PutInt32;
using little_endian::PutUint32;

// Entries are numbered from 1, so 0 is refused as well as 45. SetEntry, RecordOffset and
// AppendRecord all go through this check before they touch the buffer.
std::size_t CheckedEntryOffset(int number) {
  if (number < 1 || number > kTableEntryCount) throw std::out_of_range("entries run from 1 to 44");
  return layout::EntryOffset(number);
}

}  // namespace

// The buffer ends where the offset table does, so the first record appended to a fresh table lands
// at offset 360.
TableBuilder::TableBuilder() : bytes_(layout::kOffsetTableOffset + layout::kOffsetTableSize) {}

TableBuilder& TableBuilder::SetHeader(std::string_view header) {
  // Runs over the whole header, not just the text given, so that a shorter header leaves nothing
  // of an earlier one. The buffer must still be long enough to hold the header, since nothing
  // grows it here.
  for (std::size_t i = 0; i < kHeaderLength; ++i) {
    bytes_[layout::kHeaderOffset + i] =
        i < header.size() ? static_cast<std::uint8_t>(header[i]) : std::uint8_t{0};
  }
  return *this;
}

// Both words are replaced: a call without secondWord sets that word to 0, whereas AppendRecord
// leaves it as it was.
TableBuilder& TableBuilder::SetEntry(int number, std::int32_t recordOffset,
                                     std::uint32_t secondWord) {
  const std::size_t entry = CheckedEntryOffset(number);
  PutInt32(bytes_, entry + LayoutOf(TableField::RecordOffset).offset, recordOffset);
  PutUint32(bytes_, entry + LayoutOf(TableField::SecondWord).offset, secondWord);
  return *this;
}

std::int32_t TableBuilder::RecordOffset(int number) const {
  return Int32At(bytes_, CheckedEntryOffset(number) + LayoutOf(TableField::RecordOffset).offset);
}

std::int32_t TableBuilder::AppendRecord(int number, const CutSceneRecord& record) {
  // Worked out before the record is written, so that a number out of range throws with the table
  // unchanged.
  const std::size_t entry = CheckedEntryOffset(number);
  const std::int32_t offset = AppendUnlistedRecord(record);
  PutInt32(bytes_, entry + LayoutOf(TableField::RecordOffset).offset, offset);
  return offset;
}

std::int32_t TableBuilder::AppendUnlistedRecord(const CutSceneRecord& record) {
  const std::size_t offset = bytes_.size();
  // An entry stores the offset as a signed 32-bit number, so a record may start at 2147483647 at
  // the latest. Only its start is checked, not its end.
  if (offset > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("record offsets are 32-bit");
  }
  // Room is made for the entries really given, not for actorCount: a record that claims 5 actors
  // and carries 2 grows the table by two entries. This has to come before the writes below, which
  // do not grow the buffer.
  bytes_.resize(offset + layout::kRecordHeaderSize +
                layout::kActorEntrySize * record.actorEntries.size());
  PutInt16(bytes_, offset + LayoutOf(TableField::ActorCount).offset, record.actorCount);
  PutInt16(bytes_, offset + LayoutOf(TableField::FrameCount).offset, record.frameCount);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    PutInt32(bytes_, offset + LayoutOf(ValueField(i)).offset, record.values[i]);
  }
  for (std::size_t i = 0; i < record.actorEntries.size(); ++i) {
    const std::size_t actor = offset + layout::kRecordActors + i * layout::kActorEntrySize;
    const ActorEntry& entry = record.actorEntries[i];
    PutInt32(bytes_, actor + LayoutOf(TableField::FrameOffset).offset, entry.frameOffset);
    PutInt16(bytes_, actor + LayoutOf(TableField::ObjectSlot).offset, entry.objectSlot);
    PutInt16(bytes_, actor + LayoutOf(TableField::MeshCount).offset, entry.meshCount);
  }
  return static_cast<std::int32_t>(offset);
}

// Four bytes patched at offset 358 of a 360-byte table grow it to 362. The bytes must not be a
// view into this same table, since growing may move its storage.
TableBuilder& TableBuilder::Patch(std::size_t offset, std::span<const std::uint8_t> bytes) {
  if (offset + bytes.size() > bytes_.size()) bytes_.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return *this;
}

// Entries are not adjusted, so after a cut they can point past the end. The next record appended
// starts at the new length.
TableBuilder& TableBuilder::Resize(std::size_t length) {
  bytes_.resize(length);
  return *this;
}

CutSceneRecord RecordWithValues(std::int16_t actorCount, std::int16_t frameCount,
                                std::array<std::int32_t, 5> values,
                                std::vector<ActorEntry> actors) {
  CutSceneRecord record;
  record.actorCount = actorCount;
  record.frameCount = frameCount;
  record.values = values;
  record.actorEntries = std::move(actors);
  return record;
}

// Writes a whole record with this one actor and drops what precedes its actor list, so the entry
// gets the same layout as in a full record.
Bytes ActorEntryBytes(const ActorEntry& actor) {
  const Bytes record = RecordBytes(RecordWithValues(1, 0, {}, {actor}));
  return Bytes(record.begin() + layout::kRecordActors, record.end());
}

CutSceneRecord RecordOf(std::int16_t actorCount, std::int16_t frameCount, std::int32_t soundTrack,
                        std::vector<ActorEntry> actors) {
  return RecordWithValues(actorCount, frameCount, {1, 2, 3, soundTrack, 5}, std::move(actors));
}

// Seed 2 gives 102 frames, the values 2001 to 2005 and the first actors {20000, 14, 3} and {20010,
// 15, 4}. The remainders keep object slots within 0..500 and mesh counts within 1..9. The claimed
// actorCount is kept even where no entries are listed for it.
CutSceneRecord SampleRecord(int seed, std::int16_t actorCount) {
  CutSceneRecord record;
  record.actorCount = actorCount;
  record.frameCount = static_cast<std::int16_t>(100 + seed);
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    record.values[i] = seed * 1000 + static_cast<std::int32_t>(i) + 1;
  }
  const auto listed = static_cast<int>(ListedActorCount(actorCount));
  for (int i = 0; i < listed; ++i) {
    record.actorEntries.push_back(ActorEntry{seed * 10000 + i * 10,
                                             static_cast<std::int16_t>((seed * 7 + i) % 501),
                                             static_cast<std::int16_t>(1 + (seed + i) % 9)});
  }
  return record;
}

// Each record's number is also its seed. A recordCount above 44 throws from AppendRecord, and 0
// leaves just the header and zero entries.
TableBuilder SampleTable(int recordCount, std::int16_t actorCount) {
  TableBuilder builder;
  builder.SetHeader("CUTSEQ\x01\x02");
  for (int number = 1; number <= recordCount; ++number) {
    builder.AppendRecord(number, SampleRecord(number, actorCount));
  }
  return builder;
}

Bytes PackageOf(std::span<const std::uint8_t> table, int level) {
  auto package = PackTable(table, level);
  if (!package) {
    std::fprintf(stderr, "%s\n", DescribePakFailure(package.error()).c_str());
    std::abort();
  }
  return std::move(package).value();
}

// Works on its own copy of the package. One too short for the size field is first filled up with
// zeros; otherwise only that field changes, so the declared size can disagree with the packed
// data.
Bytes WithDeclaredSize(Bytes package, std::int32_t declaredSize) {
  if (package.size() < pak_layout::kUnpackedSizeLength) {
    package.resize(pak_layout::kUnpackedSizeLength);
  }
  PutInt32(package, pak_layout::kUnpackedSizeOffset, declaredSize);
  return package;
}

}  // namespace quindle::testing
