#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/table.h"
#include "cutscene/table_fields.h"

// What differs between two cut-scene tables, each read as the viewer reads it: for "cutseq
// diff", and for the window's list of the changes not yet saved. Side a is the table compared
// from (the file as opened), side b the one compared with (the file as edited).
namespace quindle {

// The table's 8 header characters.
struct HeaderChanged {
  std::string a;
  std::string b;
};

// The number of records read: 30 for a package, 44 for a plain table.
struct RecordCountChanged {
  int a = 0;
  int b = 0;
};

// A field of a cut-scene's record or of its offset-table entry that differs; its name, as
// descriptions give it, is its layout's.
struct FieldChanged {
  int cutScene = 0;  // 1..44
  TableField field = TableField::RecordOffset;
  std::int64_t a = 0;  // wide enough for every field, the unsigned second word too
  std::int64_t b = 0;
};

// A cut-scene that became present (its row "CutScene k") or Empty (an actor count of 0). It
// stands for the change of its actor count, which is not reported again as a field.
struct PresenceChanged {
  int cutScene = 0;
  std::int16_t a = 0;  // the actor counts
  std::int16_t b = 0;

  bool becamePresent() const { return b != 0; }
};

// Actor lists are compared index by index: the entries at the same index that differ, then
// the entries that only the longer list holds, added at its end or removed from it. The index
// counts from 0, as the list does; descriptions count actors from 1.
struct ActorChanged {
  int cutScene = 0;
  std::size_t index = 0;
  ActorEntry a;
  ActorEntry b;
};
struct ActorAdded {
  int cutScene = 0;
  std::size_t index = 0;
  ActorEntry b;
};
struct ActorRemoved {
  int cutScene = 0;
  std::size_t index = 0;
  ActorEntry a;
};

// The file's length in bytes (a package's: the unpacked table's).
struct FileLengthChanged {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
};

// A stretch of bytes first..last that no read covers in one of the two files, or in both, in
// which differing bytes lie near each other (kNearbyDifferingBytes): first and last differ, and
// so do `differing` of its bytes. A byte differs where it holds another value, or only one of
// the files reaches it.
struct UncoveredBytesDiffer {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t differing = 1;
};

// Differing uncovered bytes with at most this many equal bytes between them are one stretch:
// a record that moved by a few bytes is a few lines, not one for each byte that differs.
inline constexpr std::uint64_t kNearbyDifferingBytes = 16;

using TableDifference =
    std::variant<HeaderChanged, RecordCountChanged, FieldChanged, PresenceChanged, ActorChanged,
                 ActorAdded, ActorRemoved, FileLengthChanged, UncoveredBytesDiffer>;

// The differences of two tables' models: the header, the record count, then cut-scene by
// cut-scene (1 to 44) its entry's fields and, where both tables read its record, its presence,
// its record's fields and its actors. A record that only one of them reads (31 to 44, where a
// package meets a plain table) is a change of the record count alone; CompareTables compares
// its bytes, which the other table does not read.
std::vector<TableDifference> CompareTableModels(const CutSceneTable& a, const CutSceneTable& b);

// A table's bytes (a package's unpacked table) and the table read from them.
struct ComparedTable {
  const RandomAccessFile& data;
  const CutSceneTable& table;
};

// CompareTableModels, then a different file length, then the stretches of bytes that no read
// covers in either file and that differ, in file order; a stretch lies within one place that is
// uncovered. Two files whose bytes differ never
// compare as the same: every byte is either read into the model or uncovered.
Result<std::vector<TableDifference>, IoFailure> CompareTables(const ComparedTable& a,
                                                              const ComparedTable& b);

// The row the viewer shows for an actor of an object slot, in the game version of one of the
// two tables; none where no name is known.
using ObjectRowOf = std::function<std::optional<std::string>(std::int16_t objectSlot)>;

// How descriptions name actors' objects; an empty function names none.
struct ActorNaming {
  ObjectRowOf a;
  ObjectRowOf b;
};

// The difference as one line of output, in UTF-8, texts in double quotes with control
// characters escaped. An actor is named as its own table names it: an added one as b does, a
// removed one as a does, a changed one as a does unless its slot changed, when each slot is
// named by its own side. Actors are counted from 1 (index 0 is "actor 1"):
//   header "CUTSEQ01" -> "CUTSEQ02"
//   cut-scene 7: frameCount 120 -> 130
//   cut-scene 7: became Empty (actorCount 2 -> 0)
//   cut-scene 3: actor 2 changed: objectSlot 8 "Beekeeper" -> 12 "Paper Kite"
//   cut-scene 3: actor 3 "Well Bucket" added: frameOffset 60, objectSlot 11, meshCount 4
//   uncovered bytes 400..463 differ (all 64)
//   uncovered bytes 500..531 differ (16 of 32)
std::string DescribeTableDifference(const TableDifference& difference,
                                    const ActorNaming& naming = {});

}  // namespace quindle
