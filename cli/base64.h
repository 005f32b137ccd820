#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/io.h"

// Base64 (RFC 4648, with padding) for the raw bytes that the tool's JSON documents carry.
namespace quindle::cli {

std::string Base64FromBytes(std::span<const std::uint8_t> bytes);

// The bytes of text; nothing when it is not padded base64 of the standard alphabet.
std::optional<Bytes> BytesFromBase64(std::string_view text);

}  // namespace quindle::cli
