#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/io.h"
#include "common/result.h"

namespace quindle {

inline constexpr int kTableEntryCount = 44;
inline constexpr std::size_t kHeaderLength = 8;  // characters, one per byte
inline constexpr int kMaxActorCount = 99;        // actor entries are read for counts 1..99
// The header and the offset table; records are meant to lie after them.
inline constexpr std::int32_t kHeaderAndOffsetTableLength = 360;

struct TableEntry {
  std::int32_t recordOffset = 0;
  std::uint32_t secondWord = 0;  // kept as read, never interpreted

  bool operator==(const TableEntry&) const = default;
};

// The object slot of an actor that has no object.
inline constexpr std::int16_t kNoObjectSlot = -1;

struct ActorEntry {
  std::int32_t frameOffset = 0;
  std::int16_t objectSlot = 0;  // -1: the actor has no object
  std::int16_t meshCount = 0;

  bool operator==(const ActorEntry&) const = default;
};

// How many actor entries a record of actorCount lists, which the reader reads: that many for a
// count of 1..99, none for any other.
constexpr std::size_t ListedActorCount(std::int16_t actorCount) {
  return actorCount >= 1 && actorCount <= kMaxActorCount ? static_cast<std::size_t>(actorCount) : 0;
}

struct CutSceneRecord {
  std::int16_t actorCount = 0;
  std::int16_t frameCount = 0;
  std::array<std::int32_t, 5> values{};  // values[3] is the sound-track number
  // Exactly actorCount entries when 1 <= actorCount <= 99, none otherwise.
  std::vector<ActorEntry> actorEntries;

  std::int32_t soundTrack() const { return values[3]; }

  bool operator==(const CutSceneRecord&) const = default;
};

struct CutSceneTable {
  std::string header;  // 8 single-byte characters
  std::array<TableEntry, kTableEntryCount> entries{};
  std::array<CutSceneRecord, kTableEntryCount> records{};  // records[k - 1] is cut-scene k
  int recordCount = 0;

  const CutSceneRecord& record(int number) const { return records.at(number - 1); }
};

// An entry's record offset is below zero, so its record cannot be positioned to.
struct NegativeRecordOffset {
  int cutSceneNumber = 0;
  std::int32_t recordOffset = 0;

  bool operator==(const NegativeRecordOffset&) const = default;
};

// Why a table cannot be read: a negative record offset, or what the file reported.
using TableFailure = std::variant<NegativeRecordOffset, IoFailure>;

std::string DescribeTableFailure(const TableFailure& failure);

// How many bytes of the file a read record covers: its 24 bytes and the actor entries read.
std::uint64_t RecordByteLength(const CutSceneRecord& record);

// The 8 header bytes at offset 0; characters past the end of the file are '\0'.
Result<std::string, TableFailure> ReadTableHeader(const RandomAccessFile& file);

// Reads all 44 entries of the offset table and records 1..recordCount into table; the other
// records are left all zero. recordCount is 44 or 30; a count outside 0..44 is taken as the
// nearest of the two bounds. A field that lies wholly or partly past the end of the file reads
// as zero. On a negative record offset the records before it are already in table.
// Reads the offset table, then for each record its 24 bytes and, for an actor count of 1..99,
// its actor entries, and nothing else.
Status<TableFailure> ReadCutSceneRecords(const RandomAccessFile& file, int recordCount,
                                         CutSceneTable& table);

}  // namespace quindle
