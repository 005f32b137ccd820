#include "cutscene/table_fields.h"

#include <charconv>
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
    if (*unsignedNumber > static_cast<std::uint64_t>(range.high)) return NumberRefusal::OutOfRange;
    whole = static_cast<std::int64_t>(*unsignedNumber);
  } else if (const auto* written = std::get_if<double>(&number)) {
    if (std::isfinite(*written) && std::trunc(*written) != *written) {
      return NumberRefusal::NotWhole;
    }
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
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (!digits()) return std::nullopt;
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
    return GivenNumber(text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity());
  }
  if (error != std::errc() || end != last) return std::nullopt;
  return GivenNumber(written);
}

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
  if (text->size() != kHeaderLength) return HeaderRefusal{std::nullopt, text->size()};
  return std::move(text).value();
}

Status<ActorListRefusal> CheckActorList(std::int16_t actorCount, std::size_t listed) {
  if (listed != ListedActorCount(actorCount)) return ActorListRefusal{actorCount, listed};
  return kOk;
}

}  // namespace quindle
