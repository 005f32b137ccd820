#pragma once

// Builds the bytes of cut-scene tables and packages for tests, fuzz seeds, benchmarks and the
// demo data.
//
//   TableBuilder builder;            // 8 zero header bytes, 44 zero entries
//   builder.SetHeader("CUTSEQ01");
//   builder.AppendRecord(1, record);  // after everything so far; entry 1 points at it
//   builder.SetEntry(2, builder.RecordOffset(1));  // cut-scene 2 shares cut-scene 1's record
//   Bytes table = builder.bytes();
//
// Records are written exactly as given: actorCount, frameCount, the five values, then every
// item of actorEntries, however many there are. So a record can claim 100 actors and carry
// 100 entries, or claim 5 and carry 2 (its list then runs into whatever follows).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "cutscene/table.h"

namespace quindle::testing {

class TableBuilder {
 public:
  // A header of 8 zero bytes and an offset table of 44 zero entries: 360 bytes.
  TableBuilder();

  // The first 8 characters of header, padded with zero bytes.
  TableBuilder& SetHeader(std::string_view header);

  // Entry number (1..44).
  TableBuilder& SetEntry(int number, std::int32_t recordOffset, std::uint32_t secondWord = 0);
  std::int32_t RecordOffset(int number) const;

  // Writes record at the current end and points entry number at it; gives the record's offset.
  std::int32_t AppendRecord(int number, const CutSceneRecord& record);
  // Writes record at the current end without pointing any entry at it.
  std::int32_t AppendUnlistedRecord(const CutSceneRecord& record);

  // Overwrites bytes at offset, growing the table with zero bytes when they reach past its end.
  TableBuilder& Patch(std::size_t offset, std::span<const std::uint8_t> bytes);
  TableBuilder& Resize(std::size_t length);

  const Bytes& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// A record of the counts, sound track (values[3]) and actor entries given, as given: the
// entries need not match the count. Its other values are 1, 2, 3 and 5, so that a read of the
// wrong value shows.
CutSceneRecord RecordOf(std::int16_t actorCount, std::int16_t frameCount = 0,
                        std::int32_t soundTrack = 0, std::vector<ActorEntry> actors = {});

// A record of the counts, the five values and the actor entries given, as given.
CutSceneRecord RecordWithValues(std::int16_t actorCount, std::int16_t frameCount = 0,
                                std::array<std::int32_t, 5> values = {},
                                std::vector<ActorEntry> actors = {});

// The bytes of actor as a record's actor list holds it.
Bytes ActorEntryBytes(const ActorEntry& actor);

// A record with actorCount entries (none when the count is outside 1..99) whose fields are
// all different, made from seed, so that records compared across a table cannot match by chance.
CutSceneRecord SampleRecord(int seed, std::int16_t actorCount);

// A table whose records 1..recordCount are SampleRecord(k, actorCount) in order, the rest zero
// entries.
TableBuilder SampleTable(int recordCount, std::int16_t actorCount);

// The largest table the reader meets: 44 records of 99 actors.
inline TableBuilder FullTable() { return SampleTable(kTableEntryCount, kMaxActorCount); }

// The package PackTable makes of table; fixtures are small, so a failure ends the program.
Bytes PackageOf(std::span<const std::uint8_t> table, int level = 9);

// package with its declared unpacked size replaced by declaredSize.
Bytes WithDeclaredSize(Bytes package, std::int32_t declaredSize);

}  // namespace quindle::testing
