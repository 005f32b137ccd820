#include "settings/registry_data.h"

#include <string>
#include <string_view>

#include "common/utf16_text.h"

namespace quindle {

bool IsTextType(std::uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

Bytes StoredFromData(std::uint32_t type, std::span<const std::uint8_t> data) {
  if (!IsTextType(type)) return Bytes(data.begin(), data.end());
  const std::u16string units =
      Utf16FromText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  Bytes stored;
  stored.reserve(units.size() * 2);
  for (const char16_t unit : units) {  // little-endian, as the platform keeps it
    stored.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    stored.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return stored;
}

Bytes DataFromStored(std::uint32_t type, std::span<const std::uint8_t> stored) {
  if (!IsTextType(type)) return Bytes(stored.begin(), stored.end());
  const std::string text = TextFromUtf16(UnitsFromStored(stored));
  return Bytes(text.begin(), text.end());
}

}  // namespace quindle
