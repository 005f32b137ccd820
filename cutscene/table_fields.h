#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.h"
#include "common/text.h"
#include "cutscene/table.h"

// What each field of a table may hold, for everything that takes fields from a user (a document
// for "cutseq build", an editor): one check per kind of field, free of any text format, with the
// refusals as values that the caller puts into its own words and places.
namespace quindle {

// The fields of a table given as numbers.
enum class TableField {
  RecordOffset,  // an entry's int32
  SecondWord,    // an entry's 32 bits, taken as unsigned
  ActorCount,    // a record's int16
  FrameCount,    // int16
  Value,         // one of a record's five int32
  FrameOffset,   // an actor's int32
  ObjectSlot,    // int16
  MeshCount,     // int16
  FileLength,    // the table file's length: what a file can be long
  RunOffset,     // where bytes that no read covers lie: within that length
};

struct NumberRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

NumberRange RangeOf(TableField field);

// "-32768..32767".
std::string RangeText(NumberRange range);

// A number as it was written: whole, or with a fraction or an exponent (2.0, 1e2).
using GivenNumber = std::variant<std::int64_t, std::uint64_t, double>;

enum class NumberRefusal {
  NotWhole,    // a fraction: 1.5
  OutOfRange,  // a whole number the field cannot hold, written either way
};

// The value of number for field: any number whose value is whole and in the field's range,
// whichever way it is written.
Result<std::int64_t, NumberRefusal> FieldNumber(TableField field, GivenNumber number);

struct HeaderRefusal {
  // The first character that Windows-1252 cannot represent; nullopt where all can.
  std::optional<UnrepresentableCharacter> character;
  std::size_t characterCount = 0;  // otherwise: how many were given, which is not 8
};

// The header of the UTF-8 text: 8 characters, each one of Windows-1252.
Result<std::string, HeaderRefusal> HeaderFromUtf8(std::string_view utf8);

// A record's actor list given with listed entries does not match its actor count: a count of
// 1..99 lists that many, any other none.
struct ActorListRefusal {
  std::int16_t actorCount = 0;
  std::size_t listed = 0;
};

Status<ActorListRefusal> CheckActorList(std::int16_t actorCount, std::size_t listed);

}  // namespace quindle
