#pragma once

#include <cstddef>

// Where everything lies in a package: the unpacked size, then one zlib stream that runs to the
// end of the file.
namespace quindle::pak_layout {

inline constexpr std::size_t kUnpackedSizeOffset = 0;  // int32, little-endian
inline constexpr std::size_t kUnpackedSizeLength = 4;
inline constexpr std::size_t kStreamOffset = 4;

}  // namespace quindle::pak_layout
