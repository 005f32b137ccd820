#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/table.h"

// A table file as a whole: the model's fields, the file's length and the bytes that no read of
// the reader covers. From it a table is built back byte for byte, or built anew.
namespace quindle {

// Bytes of a table file that neither the header, the offset table nor any record read covers.
using UncoveredRun = ByteRun;

// A built table starts all zero, so stretches of at least this many zero bytes are left out of
// the uncovered runs; shorter ones stay inside a run.
inline constexpr std::size_t kZeroStretchLeftOut = 32;

// A stretch of a file, [start, end).
struct ByteSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The stretches of a file of length bytes that no read of table covers (the header, the offset
// table, records 1..recordCount with their actor entries), in file order.
std::vector<ByteSpan> UncoveredSpans(const CutSceneTable& table, std::uint64_t length);

// The uncovered runs of file, read as table was read from it (header, offset table, records
// 1..recordCount with their actor entries), in file order. Reads the uncovered bytes in chunks,
// so memory follows what the runs hold, not the file's length.
Result<std::vector<UncoveredRun>, IoFailure> UncoveredRuns(const RandomAccessFile& file,
                                                           const CutSceneTable& table);

// An offset-table entry to build. Without a record offset, the entry's record gets a new place
// after everything else and the entry points there.
struct PlannedEntry {
  std::optional<std::int32_t> recordOffset;
  std::uint32_t secondWord = 0;

  bool operator==(const PlannedEntry&) const = default;
};

struct TableImage {
  std::string header;  // 8 single-byte characters
  std::array<PlannedEntry, kTableEntryCount> entries{};
  // Cut-scene 1 first, at most 44; each keeps the model's invariant (actorEntries holds
  // actorCount items when that is 1..99, none otherwise). A cut-scene past the list is written
  // only when its entry has no record offset, and then as an Empty record.
  std::vector<CutSceneRecord> records;
  // The file's length; without one, a table as long as its header and offset table. A file
  // grows only by the records given new places.
  std::optional<std::uint64_t> fileLength;
  std::vector<UncoveredRun> uncovered;

  bool operator==(const TableImage&) const = default;
};

// A part of a table that is written at bytes of its own.
struct TablePart {
  enum class Kind { Header, Entry, Record, Uncovered };
  Kind kind = Kind::Header;
  int number = 0;            // the entry or the cut-scene (1..44), the uncovered run (from 0)
  std::uint64_t offset = 0;  // its first byte
  std::uint64_t size = 0;

  bool operator==(const TablePart&) const = default;
};

// The field of a part of kind that holds the byte at of it, counted from the part's first byte:
// where the field starts in the part, its size, and its name ("frameCount", "values[3]",
// "actors[2].objectSlot", "secondWord"). Each byte of the header and of an uncovered run is a
// field of its own ("character 3", "byte 7", counted from 1 and 0 as their parts are).
struct PartField {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::string name;

  bool operator==(const PartField&) const = default;
};
PartField FieldOf(TablePart::Kind kind, std::uint64_t at);

enum class BuildError {
  PartsDisagree,   // two parts written to the same bytes give them different values
  PastTheEnd,      // a part holds bytes other than zero past the end of the file
  NegativeOffset,  // a record's entry gives a negative offset, where it cannot be written
  NoRoom,          // a record's new place would lie beyond the largest offset
};

struct BuildFailure {
  BuildError code = BuildError::PartsDisagree;
  TablePart part;
  TablePart other;  // PartsDisagree: the part written first
  // PartsDisagree: the bytes the two share; PastTheEnd: the part's bytes past the end.
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  // PartsDisagree: the first field of part that differs, and the bytes the two give it.
  PartField field;
  std::uint64_t fieldOffset = 0;  // the field's first byte in the file
  Bytes partBytes;
  Bytes otherBytes;
  std::uint64_t fileLength = 0;
  std::int32_t recordOffset = 0;  // NegativeOffset

  bool operator==(const BuildFailure&) const = default;
};

// The bytes of record as a table file holds them: its 24 bytes, then every item of actorEntries.
Bytes RecordBytes(const CutSceneRecord& record);

std::string DescribeTablePart(const TablePart& part);
std::string DescribeBuildFailure(const BuildFailure& failure);

// The table image describes: a file of its length, all zero, with the uncovered runs, the
// header, the offset table and each record written at its offset. Records without an offset are
// placed one after another, in cut-scene order, at the end of the file (grown first to hold the
// header and the offset table) or past any part that lies beyond it; no new place starts past the
// largest record offset, 2147483647. Reading the result gives back exactly the image's header,
// entries and records. The table comes as the runs of bytes its parts cover, so that a long file
// costs only their memory. An image that breaks its own rules (a header of another length, more
// than 44 records, an actor list that does not match its count) throws std::invalid_argument.
Result<SparseBytes, BuildFailure> BuildTable(const TableImage& image);

// The image of the same table laid out anew: the header and the offset table, then every record
// in cut-scene order with no gap, records that the image places at the same offset and that are
// equal written once, cut-scenes past the list as Empty records; no uncovered bytes. Each entry
// keeps its second word.
TableImage CompactImage(const TableImage& image);

}  // namespace quindle
