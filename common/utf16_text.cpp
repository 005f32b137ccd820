/*
 * Converts between single-byte texts and UTF-16 or wide units, one unit per byte, and makes UTF-16
 * readable for listings. The mapping comes from CodePointOfByte and ByteOfCodePoint, so these
 * conversions agree with the UTF-8 ones.
 */
#include "common/utf16_text.h"

#include "common/text.h"

namespace quindle {
namespace {

// Characters that Windows-1252 cannot represent become '?'.
char ByteOfUnit(char32_t unit) { return static_cast<char>(ByteOfCodePoint(unit).value_or('?')); }

}  // namespace

std::u16string Utf16FromText(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (const char c : text) {
    // The highest code point in the code page is U+2122, so one unit is enough and the cast loses
    // nothing.
    units.push_back(static_cast<char16_t>(CodePointOfByte(static_cast<unsigned char>(c))));
  }
  return units;
}

std::string TextFromUtf16(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (const char16_t unit : units) text.push_back(ByteOfUnit(unit));
  return text;
}

std::wstring WideFromText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) {
    wide.push_back(static_cast<wchar_t>(CodePointOfByte(static_cast<unsigned char>(c))));
  }
  return wide;
}

std::string TextFromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (const wchar_t unit : wide) text.push_back(ByteOfUnit(static_cast<char32_t>(unit)));
  return text;
}

std::u16string UnitsFromStored(std::span<const std::uint8_t> stored) {
  std::u16string units;
  units.reserve(stored.size() / 2);
  // Testing i + 1 skips an odd last byte and also holds for empty input, where size() - 1 would
  // wrap.
  for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
    // The low byte comes first: AC 20 gives 0x20AC.
    units.push_back(static_cast<char16_t>(stored[i] | (stored[i + 1] << 8)));
  }
  return units;
}

std::string VisibleUtf16Text(std::u16string_view units) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string shown;
  std::string run;  // units that Windows-1252 has, as its bytes
  for (const char16_t unit : units) {
    if (const auto byte = ByteOfCodePoint(unit)) {
      run.push_back(static_cast<char>(*byte));
      continue;
    }
    // The collected run must go out before the escape, or the characters would change order.
    shown += VisibleText(run);
    run.clear();
    shown += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) shown += kHexDigits[(unit >> shift) & 0xF];
  }
  return shown + VisibleText(run);
}

}  // namespace quindle
