#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian integers built from bytes, whatever the host's byte order. The caller makes sure
// that the span holds the bytes at offset.
namespace quindle::little_endian {

// The bytes are taken through a pointer so that the compiler can turn each into a single load.
inline std::uint32_t Uint32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const std::uint8_t* field = bytes.data() + offset;
  return static_cast<std::uint32_t>(field[0]) | static_cast<std::uint32_t>(field[1]) << 8 |
         static_cast<std::uint32_t>(field[2]) << 16 | static_cast<std::uint32_t>(field[3]) << 24;
}

inline std::int32_t Int32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(Uint32At(bytes, offset));
}

inline std::int16_t Int16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const std::uint8_t* field = bytes.data() + offset;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<std::uint16_t>(field[0]) | static_cast<std::uint16_t>(field[1]) << 8));
}

inline void PutUint32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

inline void PutInt32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
  PutUint32(bytes, offset, static_cast<std::uint32_t>(value));
}

inline void PutInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(bits);
  bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace quindle::little_endian
