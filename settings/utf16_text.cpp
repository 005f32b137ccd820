#include "settings/utf16_text.h"

#include "common/text.h"

namespace quindle {
namespace {

constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegMultiSz = 7;

char ByteOfUnit(char16_t unit) {
  // The code page maps every byte outside 0x80-0x9F to the code point of the same value.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (unsigned char byte = 0x80; byte < 0xA0; ++byte) {
    if (CodePointOfByte(byte) == unit) return static_cast<char>(byte);
  }
  return '?';
}

}  // namespace

std::u16string Utf16FromText(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (const char c : text) {
    // Through unsigned char first, since char may be signed and byte 0x80 would then widen to a
    // negative number.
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
  const std::u16string units = Utf16FromText(text);
  return std::wstring(units.begin(), units.end());
}

std::string TextFromWide(std::wstring_view wide) {
  std::u16string units;
  units.reserve(wide.size());
  for (const wchar_t unit : wide) units.push_back(static_cast<char16_t>(unit));
  return TextFromUtf16(units);
}

bool IsTextType(std::uint32_t type) {
  return type == REG_SZ || type == kRegExpandSz || type == kRegMultiSz;
}

Bytes StoredFromData(std::uint32_t type, std::span<const std::uint8_t> data) {
  if (!IsTextType(type)) return Bytes(data.begin(), data.end());
  const std::u16string units =
      Utf16FromText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  Bytes stored;
  stored.reserve(units.size() * 2);
  for (const char16_t unit : units) {  // little-endian, as the platform keeps it
    // U+20AC becomes the bytes AC 20.
    stored.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    stored.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return stored;
}

Bytes DataFromStored(std::uint32_t type, std::span<const std::uint8_t> stored) {
  if (!IsTextType(type)) return Bytes(stored.begin(), stored.end());
  std::u16string units;
  units.reserve(stored.size() / 2);
  for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
    units.push_back(static_cast<char16_t>(stored[i] | (stored[i + 1] << 8)));
  }
  const std::string text = TextFromUtf16(units);
  return Bytes(text.begin(), text.end());
}

}  // namespace quindle
