#pragma once

// Byte values that tests write and compare: every byte, and texts as bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/io.h"

namespace quindle::testing {

// The 256 byte values, 0 first, as a text of one character per byte.
inline std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// The bytes of a text, copied.
inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The first of a text's bytes where it lies, for calls that take data as a pointer and a length.
inline const std::uint8_t* BytePointerOf(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace quindle::testing
