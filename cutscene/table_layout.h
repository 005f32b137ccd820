#pragma once

#include <cstddef>

#include "cutscene/table.h"

// Where everything lies in a cut-scene table file. Offsets count bytes from the start of the
// item named in each group; all integers are little-endian two's complement.
namespace quindle::table_layout {

// The file.
inline constexpr std::size_t kHeaderOffset = 0;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kOffsetTableOffset = 8;  // entry k lies at 8 + 8 * (k - 1)

// An offset-table entry.
inline constexpr std::size_t kEntrySize = 8;
inline constexpr std::size_t kEntryRecordOffset = 0;  // int32, from the start of the file
inline constexpr std::size_t kEntrySecondWord = 4;    // 32 bits

inline constexpr std::size_t kOffsetTableSize = kEntrySize * kTableEntryCount;

// A cut-scene record; its actor entries follow at once.
inline constexpr std::size_t kRecordActorCount = 0;  // int16
inline constexpr std::size_t kRecordFrameCount = 2;  // int16
inline constexpr std::size_t kRecordValues = 4;      // five int32
inline constexpr std::size_t kValueSize = 4;
inline constexpr std::size_t kRecordHeaderSize = 24;
inline constexpr std::size_t kRecordActors = kRecordHeaderSize;

// An actor entry.
inline constexpr std::size_t kActorEntrySize = 8;
inline constexpr std::size_t kActorFrameOffset = 0;  // int32
inline constexpr std::size_t kActorObjectSlot = 4;   // int16
inline constexpr std::size_t kActorMeshCount = 6;    // int16

// The byte offset of entry number k (1..44).
constexpr std::size_t EntryOffset(int number) {
  return kOffsetTableOffset + kEntrySize * static_cast<std::size_t>(number - 1);
}

}  // namespace quindle::table_layout
