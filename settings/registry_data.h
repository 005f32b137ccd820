#pragma once

#include <cstdint>
#include <span>

#include "common/io.h"
#include "settings/registry_api.h"

// Registry data between the program, which holds text data as single-byte texts (Windows-1252),
// and the Windows registry, which keeps it as UTF-16 (common/utf16_text.h).
namespace quindle {

// Whether the registry keeps data of this type as UTF-16 text (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ); data of every other type is bytes and passes unchanged.
bool IsTextType(std::uint32_t type);

// Data as the registry keeps it, for data of type given as the program holds it.
Bytes StoredFromData(std::uint32_t type, std::span<const std::uint8_t> data);

// Data as the program holds it, for data of type as the registry keeps it. Text data of an odd
// byte count, which only another program can store, loses its last byte, as it does in the
// platform's own single-byte calls.
Bytes DataFromStored(std::uint32_t type, std::span<const std::uint8_t> stored);

}  // namespace quindle
