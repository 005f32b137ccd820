/*
 * Turns bytes into padded base64 and back, by way of 24-bit groups that stand for three bytes or
 * four digits. Decoding looks digits up in a table made from the encoder's own alphabet at compile
 * time, so the two directions cannot drift apart. It is strict: one bad character, length or
 * leftover bit refuses the whole text. Empty input gives empty output either way.
 */
#include "cli/base64.h"

#include <algorithm>
#include <array>

namespace quindle::cli {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNoDigit = 0xFF;

constexpr std::array<std::uint8_t, 256> DigitValues() {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNoDigit);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}

constexpr std::array<std::uint8_t, 256> kDigitValues = DigitValues();

}  // namespace

std::string Base64FromBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (count > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (count > 2) group |= bytes[i + 2];
    for (std::size_t digit = 0; digit < 4; ++digit) {
      // count bytes fill count + 1 digits. The single byte 0x4D makes the group 0x4D0000, so
      // digits 0 and 1 are written (19 and 16, T and Q) and the other two become =, giving TQ==.
      text.push_back(digit <= count ? kAlphabet[(group >> (18 - 6 * digit)) & 0x3F] : '=');
    }
  }
  return text;
}

std::optional<Bytes> BytesFromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::size_t padding = 0;
    // Only the last group may be padded; a = anywhere else reaches the lookup below, which has no
    // digit for it.
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t digit = 0; digit < 4 - padding; ++digit) {
      const std::uint8_t value = kDigitValues[static_cast<unsigned char>(text[i + digit])];
      if (value == kNoDigit) return std::nullopt;
      group = group << 6 | value;
    }
    // Lines a short group up with the top of the 24 bits: TQ== has gathered 0x4D0, which moves up
    // by 12 to 0x4D0000.
    group <<= 6 * padding;
    const std::size_t count = 3 - padding;
    for (std::size_t k = 0; k < count; ++k) {
      bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
    }
    // Bits that the padding leaves over must be zero, so that each text stands for one
    // sequence of bytes.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace quindle::cli
