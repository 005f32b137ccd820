/*
 * Moves numbers between typed-in or parsed input and the fields of entries, records and actors,
 * refusing what a field cannot hold. Text goes through NumberFromText into a GivenNumber, then
 * FieldNumber checks it against the field's range in kFieldLayouts and gives an int64, which
 * SetField narrows to the member's own type. Bad input comes back as a refusal value, while a
 * field of the wrong owner or an unchecked value throws std::invalid_argument. The static_asserts
 * tie the layout table to the enum and the record sizes at compile time, and the lookups here rely
 * on that.
 */
#include "cutscene/table_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "cutscene/table_layout.h"

namespace quindle {
namespace {

// The layouts are in the order of TableField, and the fields of each owner but the file cover
// its bytes one after another, so that every byte of it belongs to one field.
constexpr std::size_t OwnerSize(FieldOwner owner) {
  switch (owner) {
    case FieldOwner::Entry:
      return table_layout::kEntrySize;
    case FieldOwner::Record:
      return table_layout::kRecordHeaderSize;
    case FieldOwner::Actor:
      return table_layout::kActorEntrySize;
    // The file's fields have size 0, so its expected size of 0 lets FieldsCover hold for it too.
    case FieldOwner::File:
      break;
  }
  return 0;
}
// Walks the owner's fields with a running end: a gap or an overlap shows as an offset that differs
// from it. For an actor the ends are 4, 6 and 8.
constexpr bool FieldsCover(FieldOwner owner) {
  std::size_t end = 0;
  for (const FieldLayout& each : FieldsOf(owner)) {
    if (each.offset != end) return false;
    end += each.size;
  }
  return end == OwnerSize(owner);
}
// LayoutOf indexes kFieldLayouts by the enum's value, so an entry out of place would give a field
// another field's range and owner.
constexpr bool InFieldOrder() {
  for (std::size_t i = 0; i < kFieldLayouts.size(); ++i) {
    if (static_cast<std::size_t>(kFieldLayouts[i].field) != i) return false;
  }
  return true;
}
static_assert(InFieldOrder());
static_assert(FieldsCover(FieldOwner::Entry) && FieldsCover(FieldOwner::Record) &&
              FieldsCover(FieldOwner::Actor) && FieldsCover(FieldOwner::File));
// The 2 are actorCount and frameCount; the rest must match the elements of values, which
// ValueIndex's results index without a bounds check.
static_assert(FieldsOf(FieldOwner::Record).size() ==
              2 + std::tuple_size_v<decltype(CutSceneRecord::values)>);

// Being noreturn, it can end the value-returning functions below without a return after it.
[[noreturn]] void NotAFieldOf(const char* owner) {
  throw std::invalid_argument(std::string("not a field of ") + owner);
}

// Both bounds are inclusive. It must run before SetField's casts, which would otherwise silently
// change a value too large for the member.
void CheckRange(TableField field, std::int64_t value) {
  const NumberRange range = RangeOf(field);
  if (value < range.low || value > range.high) {
    throw std::invalid_argument("a value outside its field's range");
  }
}

// The index of a record's value field among its five values, or none.
std::optional<std::size_t> ValueIndex(TableField field) {
  // Relies on Value0 to Value4 being consecutive in the enum: Value3 gives index 3.
  if (field < TableField::Value0 || field > TableField::Value4) return std::nullopt;
  return static_cast<std::size_t>(field) - static_cast<std::size_t>(TableField::Value0);
}

// 2^63, the first double past every int64.
constexpr double kPastInt64 = 9223372036854775808.0;

}  // namespace

std::int64_t FieldValue(const TableEntry& entry, TableField field) {
  if (field == TableField::RecordOffset) return entry.recordOffset;
  if (field == TableField::SecondWord) return entry.secondWord;
  NotAFieldOf("an entry");
}

std::int64_t FieldValue(const CutSceneRecord& record, TableField field) {
  if (const auto value = ValueIndex(field)) return record.values[*value];
  if (field == TableField::ActorCount) return record.actorCount;
  if (field == TableField::FrameCount) return record.frameCount;
  NotAFieldOf("a record");
}

std::int64_t FieldValue(const ActorEntry& actor, TableField field) {
  switch (field) {
    case TableField::FrameOffset:
      return actor.frameOffset;
    case TableField::ObjectSlot:
      return actor.objectSlot;
    case TableField::MeshCount:
      return actor.meshCount;
    default:
      NotAFieldOf("an actor");
  }
}

// Both checks come before any write, so a throw leaves the record as it was. Setting ActorCount
// changes the count alone; the record's actor list is not adjusted here.
void SetField(CutSceneRecord& record, TableField field, std::int64_t value) {
  if (LayoutOf(field).owner != FieldOwner::Record) NotAFieldOf("a record");
  CheckRange(field, value);
  if (const auto index = ValueIndex(field)) {
    record.values[*index] = static_cast<std::int32_t>(value);
  } else if (field == TableField::ActorCount) {
    record.actorCount = static_cast<std::int16_t>(value);
  } else {
    // The owner check above leaves only FrameCount for this branch.
    record.frameCount = static_cast<std::int16_t>(value);
  }
}

void SetField(ActorEntry& actor, TableField field, std::int64_t value) {
  if (LayoutOf(field).owner != FieldOwner::Actor) NotAFieldOf("an actor");
  CheckRange(field, value);
  switch (field) {
    case TableField::FrameOffset:
      actor.frameOffset = static_cast<std::int32_t>(value);
      break;
    case TableField::ObjectSlot:
      actor.objectSlot = static_cast<std::int16_t>(value);
      break;
    // Only MeshCount can get here, as the other fields of an actor have their own cases.
    default:
      actor.meshCount = static_cast<std::int16_t>(value);
      break;
  }
}

std::string RangeText(NumberRange range) {
  return std::to_string(range.low) + ".." + std::to_string(range.high);
}

Result<std::int64_t, NumberRefusal> FieldNumber(TableField field, GivenNumber number) {
  const NumberRange range = RangeOf(field);
  std::int64_t whole = 0;
  if (const auto* unsignedNumber = std::get_if<std::uint64_t>(&number)) {
    // Compared as unsigned, before the cast, so that a number above the int64 range cannot turn
    // negative and pass. No field's high bound is negative, so casting the bound is exact.
    if (*unsignedNumber > static_cast<std::uint64_t>(range.high)) return NumberRefusal::OutOfRange;
    whole = static_cast<std::int64_t>(*unsignedNumber);
  } else if (const auto* written = std::get_if<double>(&number)) {
    // The fraction is checked before the range, so 40000.5 is NotWhole even for an int16 field.
    // Infinities and NaN skip this test and are refused as OutOfRange below.
    if (std::isfinite(*written) && std::trunc(*written) != *written) {
      return NumberRefusal::NotWhole;
    }
    // Converting a double outside int64 is undefined, so this precedes the cast. The lower bound
    // is included because -2^63 fits; 2^63 does not. Written as a negation, the test also catches
    // NaN, for which each comparison is false.
    if (!(*written >= -kPastInt64 && *written < kPastInt64)) return NumberRefusal::OutOfRange;
    whole = static_cast<std::int64_t>(*written);
  } else {
    whole = std::get<std::int64_t>(number);
  }
  if (whole < range.low || whole > range.high) return NumberRefusal::OutOfRange;
  return whole;
}

std::optional<GivenNumber> NumberFromText(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // One sign at most; from_chars takes a minus but not a plus.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);

  // sign? digits ('.' digits)? ([eE] [+-]? digits)?, read as from_chars reads it.
  std::size_t at = 0;
  // Moves the shared position past a run of digits and tells whether there was at least one.
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  // A digit must follow the sign, which turns away "-", ".5" and "+-5", and also "inf" and "nan",
  // which from_chars would accept for a double.
  if (!digits()) return std::nullopt;
  // True for "12" but not for "12.0" or "1e2", which are read as doubles below.
  const bool integer = at == text.size();
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return std::nullopt;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  const char* const first = text.data();
  const char* const last = text.data() + text.size();
  if (integer) {
    std::int64_t whole = 0;
    if (std::from_chars(first, last, whole).ec == std::errc()) return GivenNumber(whole);
    // Too long for 64 bits: read as a decimal, which no field's range holds.
  }
  double written = 0;
  const auto [end, error] = std::from_chars(first, last, written);
  if (error == std::errc::result_out_of_range) {
    // A number too large for a double, such as 1e999, is still a number: as an infinity it reaches
    // FieldNumber and is refused as OutOfRange, not as NotANumber.
    return GivenNumber(text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity());
  }
  if (error != std::errc() || end != last) return std::nullopt;
  return GivenNumber(written);
}

// NotANumber arises only here, since FieldNumber is given a number already parsed.
Result<std::int64_t, NumberRefusal> FieldNumberFromText(TableField field, std::string_view text) {
  const std::optional<GivenNumber> number = NumberFromText(text);
  if (!number) return NumberRefusal::NotANumber;
  return FieldNumber(field, *number);
}

std::string DescribeNumberRefusal(std::string_view shown, TableField field, NumberRefusal refusal) {
  const std::string range = RangeText(RangeOf(field));
  switch (refusal) {
    case NumberRefusal::NotWhole:
      return std::string(shown) + " is not a whole number in " + range;
    case NumberRefusal::OutOfRange:
      return std::string(shown) + " is outside " + range;
    case NumberRefusal::NotANumber:
      break;
  }
  return std::string(shown) + " is not a number";
}

Result<std::string, HeaderRefusal> HeaderFromUtf8(std::string_view utf8) {
  auto text = TextFromUtf8Checked(utf8);
  if (!text) return HeaderRefusal{text.error(), 0};
  // The length is taken after conversion, so a character of several UTF-8 bytes, such as é, counts
  // once. An unset character tells the caller that the count is the reason.
  if (text->size() != kHeaderLength) return HeaderRefusal{std::nullopt, text->size()};
  return std::move(text).value();
}

Status<ActorListRefusal> CheckActorList(std::int16_t actorCount, std::size_t listed) {
  // A count outside the listed range goes with an empty list: 150 passes with 0 listed and is
  // refused with 150.
  if (listed != ListedActorCount(actorCount)) return ActorListRefusal{actorCount, listed};
  return kOk;
}

}  // namespace quindle
