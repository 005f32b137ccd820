#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.h"
#include "common/text.h"
#include "cutscene/table.h"

// The fields of a table: where each lies, what it is called and what it may hold, for the reader,
// the builder, the comparison of tables and everything that takes fields from a user (a document
// for "cutseq build", an editor): one check per kind of field, free of any text format, with the
// refusals as values that the caller puts into its own words and places.
namespace quindle {

// The fields of a table that hold numbers, by the model's names: those of an offset-table
// entry, of a record's 24 bytes and of an actor entry, each group in file order, then the two
// that a document gives about the file itself.
enum class TableField {
  RecordOffset,  // an entry's int32
  SecondWord,    // an entry's 32 bits, taken as unsigned
  ActorCount,    // a record's int16
  FrameCount,    // int16
  Value0,        // the record's five int32
  Value1,
  Value2,
  Value3,  // the sound track
  Value4,
  FrameOffset,  // an actor's int32
  ObjectSlot,   // int16
  MeshCount,    // int16
  FileLength,   // the table file's length: what a file can be long
  RunOffset,    // where bytes that no read covers lie: within that length
};

struct NumberRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// What holds a field: an offset-table entry, a record, an actor entry, or the file as a whole,
// which a document describes.
enum class FieldOwner { Entry, Record, Actor, File };

// Where a field lies in its owner, what it is called and what it holds.
struct FieldLayout {
  TableField field;
  FieldOwner owner;
  std::string_view name;     // "frameCount", "values[3]"
  std::size_t offset = 0;    // from the owner's first byte
  std::size_t size = 0;      // in bytes; 0 for the file's, which no bytes of it hold
  NumberRange range;         // the values its bytes hold
  std::string_view meaning;  // what the field is, where its name does not say: "sound track"
};

namespace field_layout {

template <typename Int>
constexpr NumberRange RangeOfType() {
  return {std::numeric_limits<Int>::min(),
          static_cast<std::int64_t>(std::numeric_limits<Int>::max())};
}

// The offsets that a file, and so a table, can reach.
inline constexpr NumberRange kFileOffsets{0, std::numeric_limits<std::int64_t>::max()};

template <typename Int>
constexpr FieldLayout Field(TableField field, FieldOwner owner, std::string_view name,
                            std::size_t offset, std::string_view meaning = {}) {
  return {field, owner, name, offset, sizeof(Int), RangeOfType<Int>(), meaning};
}

constexpr FieldLayout FileField(TableField field, std::string_view name) {
  return {field, FieldOwner::File, name, 0, 0, kFileOffsets, {}};
}

}  // namespace field_layout

// The layout of every field, in the order of TableField.
inline constexpr std::array<FieldLayout, 14> kFieldLayouts{{
    field_layout::Field<std::int32_t>(TableField::RecordOffset, FieldOwner::Entry, "recordOffset",
                                      0),
    field_layout::Field<std::uint32_t>(TableField::SecondWord, FieldOwner::Entry, "secondWord", 4),
    field_layout::Field<std::int16_t>(TableField::ActorCount, FieldOwner::Record, "actorCount", 0),
    field_layout::Field<std::int16_t>(TableField::FrameCount, FieldOwner::Record, "frameCount", 2),
    field_layout::Field<std::int32_t>(TableField::Value0, FieldOwner::Record, "values[0]", 4),
    field_layout::Field<std::int32_t>(TableField::Value1, FieldOwner::Record, "values[1]", 8),
    field_layout::Field<std::int32_t>(TableField::Value2, FieldOwner::Record, "values[2]", 12),
    field_layout::Field<std::int32_t>(TableField::Value3, FieldOwner::Record, "values[3]", 16,
                                      "sound track"),
    field_layout::Field<std::int32_t>(TableField::Value4, FieldOwner::Record, "values[4]", 20),
    field_layout::Field<std::int32_t>(TableField::FrameOffset, FieldOwner::Actor, "frameOffset", 0),
    field_layout::Field<std::int16_t>(TableField::ObjectSlot, FieldOwner::Actor, "objectSlot", 4),
    field_layout::Field<std::int16_t>(TableField::MeshCount, FieldOwner::Actor, "meshCount", 6),
    field_layout::FileField(TableField::FileLength, "fileLength"),
    field_layout::FileField(TableField::RunOffset, "offset"),
}};

constexpr const FieldLayout& LayoutOf(TableField field) {
  return kFieldLayouts.at(static_cast<std::size_t>(field));
}

// The fields of owner, in file order.
constexpr std::span<const FieldLayout> FieldsOf(FieldOwner owner) {
  const auto first = std::find_if(kFieldLayouts.begin(), kFieldLayouts.end(),
                                  [owner](const FieldLayout& each) { return each.owner == owner; });
  const auto last = std::find_if(first, kFieldLayouts.end(),
                                 [owner](const FieldLayout& each) { return each.owner != owner; });
  return {first, last};
}

// The field of a record's values[index] (0..4).
constexpr TableField ValueField(std::size_t index) {
  return static_cast<TableField>(static_cast<std::size_t>(TableField::Value0) + index);
}

// The value of a field of an entry, a record or an actor; a field of another owner throws
// std::invalid_argument.
std::int64_t FieldValue(const TableEntry& entry, TableField field);
std::int64_t FieldValue(const CutSceneRecord& record, TableField field);
std::int64_t FieldValue(const ActorEntry& actor, TableField field);

// Sets a field of a record or an actor to value, which its range holds; a field of another
// owner, and a value outside the range, throw std::invalid_argument.
void SetField(CutSceneRecord& record, TableField field, std::int64_t value);
void SetField(ActorEntry& actor, TableField field, std::int64_t value);

constexpr NumberRange RangeOf(TableField field) { return LayoutOf(field).range; }

// "-32768..32767".
std::string RangeText(NumberRange range);

// A number as it was written: whole, or with a fraction or an exponent (2.0, 1e2).
using GivenNumber = std::variant<std::int64_t, std::uint64_t, double>;

enum class NumberRefusal {
  NotWhole,    // a fraction: 1.5
  OutOfRange,  // a whole number the field cannot hold, written either way
  NotANumber,  // a text that is no number at all: "abc" (FieldNumberFromText)
};

// The value of number for field: any number whose value is whole and in the field's range,
// whichever way it is written.
Result<std::int64_t, NumberRefusal> FieldNumber(TableField field, GivenNumber number);

// A number as a user types it: decimal digits with an optional sign, or a decimal with a
// fraction or an exponent as a document writes it (2.0, 1e2); blanks and tabs at either end
// are dropped. Nothing for any other text, the empty one too.
std::optional<GivenNumber> NumberFromText(std::string_view text);

// The value of text for field: NumberFromText, then FieldNumber.
Result<std::int64_t, NumberRefusal> FieldNumberFromText(TableField field, std::string_view text);

// Why field refuses what was given, in one line that starts with shown, the given value as the
// caller shows it: "40000 is outside -32768..32767", "1.5 is not a whole number in
// -32768..32767", "\"abc\" is not a number".
std::string DescribeNumberRefusal(std::string_view shown, TableField field, NumberRefusal refusal);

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
