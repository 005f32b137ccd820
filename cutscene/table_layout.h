#pragma once

#include <cstddef>
#include <cstdint>

#include "cutscene/table.h"

// Where everything lies in a cut-scene table file. Offsets count bytes from the start of the
// item named in each group; all integers are little-endian two's complement.
namespace quindle::table_layout {

// The file: the header of kHeaderLength characters, then the offset table.
inline constexpr std::size_t kHeaderOffset = 0;
inline constexpr std::size_t kOffsetTableOffset = kHeaderOffset + kHeaderLength;

// An offset-table entry; its fields are laid out in table_fields.h, as those of a record and an
// actor entry are.
inline constexpr std::size_t kEntrySize = 8;

inline constexpr std::size_t kOffsetTableSize = kEntrySize * kTableEntryCount;
static_assert(kOffsetTableOffset + kOffsetTableSize == kHeaderAndOffsetTableLength);

// A cut-scene record; its actor entries follow at once.
inline constexpr std::size_t kRecordHeaderSize = 24;
inline constexpr std::size_t kRecordActors = kRecordHeaderSize;

// An actor entry.
inline constexpr std::size_t kActorEntrySize = 8;

// Whether length bytes hold the field of size bytes at offset whole. A field that the end of
// the file cuts is read as zero, whatever bytes of it the file holds.
constexpr bool HoldsField(std::uint64_t length, std::uint64_t offset, std::uint64_t size) {
  return offset <= length && size <= length - offset;
}

// The byte offset of entry number k (1..44): 8 + 8 * (k - 1).
constexpr std::size_t EntryOffset(int number) {
  return kOffsetTableOffset + kEntrySize * static_cast<std::size_t>(number - 1);
}

}  // namespace quindle::table_layout
