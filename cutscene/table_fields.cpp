/*
 * Checks what a user gives for a table and returns either the value to store or a refusal as data.
 * FieldNumber brings all three written forms of a number to an int64, then holds it against the
 * range RangeOf names for the field; the header and actor list checks stand apart and share no
 * state with it.
 */
#include "cutscene/table_fields.h"

#include <cmath>
#include <limits>
#include <utility>

namespace quindle {
namespace {

template <typename Int>
constexpr NumberRange RangeOfType() {
  return {std::numeric_limits<Int>::min(),
          static_cast<std::int64_t>(std::numeric_limits<Int>::max())};
}

// The largest offset that a file, and so a table, can reach.
constexpr NumberRange kFileOffsets{0, std::numeric_limits<std::int64_t>::max()};

// 2^63, the first double past every int64.
constexpr double kPastInt64 = 9223372036854775808.0;

}  // namespace

NumberRange RangeOf(TableField field) {
  switch (field) {
    case TableField::RecordOffset:
    case TableField::Value:
    case TableField::FrameOffset:
      return RangeOfType<std::int32_t>();
    case TableField::SecondWord:
      return RangeOfType<std::uint32_t>();
    case TableField::ActorCount:
    case TableField::FrameCount:
    case TableField::ObjectSlot:
    case TableField::MeshCount:
      return RangeOfType<std::int16_t>();
    case TableField::FileLength:
    case TableField::RunOffset:
      return kFileOffsets;
  }
  return {};
}

std::string RangeText(NumberRange range) {
  return std::to_string(range.low) + ".." + std::to_string(range.high);
}

Result<std::int64_t, NumberRefusal> FieldNumber(TableField field, GivenNumber number) {
  const NumberRange range = RangeOf(field);
  std::int64_t whole = 0;
  if (const auto* unsignedNumber = std::get_if<std::uint64_t>(&number)) {
    // Compared as unsigned before the cast, since a value above 2^63 - 1 has no int64. The high
    // end of a range is not negative, so its own cast keeps its value.
    if (*unsignedNumber > static_cast<std::uint64_t>(range.high)) return NumberRefusal::OutOfRange;
    whole = static_cast<std::int64_t>(*unsignedNumber);
  } else if (const auto* written = std::get_if<double>(&number)) {
    // NaN and the infinities skip this test and are refused as OutOfRange below.
    if (std::isfinite(*written) && std::trunc(*written) != *written) {
      return NumberRefusal::NotWhole;
    }
    // Negated so that NaN, which fails both comparisons, is refused too. -2^63 passes and 2^63
    // does not; casting a double outside int64 would be undefined.
    if (!(*written >= -kPastInt64 && *written < kPastInt64)) return NumberRefusal::OutOfRange;
    whole = static_cast<std::int64_t>(*written);
  } else {
    whole = std::get<std::int64_t>(number);
  }
  if (whole < range.low || whole > range.high) return NumberRefusal::OutOfRange;
  return whole;
}

Result<std::string, HeaderRefusal> HeaderFromUtf8(std::string_view utf8) {
  auto text = TextFromUtf8Checked(utf8);
  if (!text) return HeaderRefusal{text.error(), 0};
  if (text->size() != kHeaderLength) return HeaderRefusal{std::nullopt, text->size()};
  return std::move(text).value();
}

Status<ActorListRefusal> CheckActorList(std::int16_t actorCount, std::size_t listed) {
  if (listed != ListedActorCount(actorCount)) return ActorListRefusal{actorCount, listed};
  return kOk;
}

}  // namespace quindle
