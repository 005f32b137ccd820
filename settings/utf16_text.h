#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/io.h"
#include "settings/registry_api.h"

// Registry texts between the program's single-byte texts (Windows-1252) and the UTF-16 that the
// Windows registry keeps, converted with the program's own code page tables, so that what is
// stored does not depend on the ANSI code page of the machine.
namespace quindle {

// One UTF-16 unit per byte; every byte has a character, so this never fails. A zero byte
// becomes a zero unit.
std::u16string Utf16FromText(std::string_view text);

// One byte per UTF-16 unit; a unit that Windows-1252 cannot represent (including each half of
// a surrogate pair) becomes '?', as the platform's own single-byte calls give it.
std::string TextFromUtf16(std::u16string_view units);

// The same conversions with the units as wide characters, for the platform's wide calls
// (wchar_t is a UTF-16 unit on Windows).
std::wstring WideFromText(std::string_view text);
std::string TextFromWide(std::wstring_view wide);

// The UTF-16 units of text data as the registry keeps it (little-endian); an odd last byte,
// which only another program can store, is left out.
std::u16string UnitsFromStored(std::span<const std::uint8_t> stored);

// UTF-16 text as VisibleText shows a single-byte text, for a listing of what the Windows
// registry holds: each unit that Windows-1252 has as its character, with VisibleText's escapes,
// and each other unit (a character outside Windows-1252, or half of a surrogate pair) as
// "\u" and its four hex digits, so that two texts that differ never look the same
// ("\u540d\u524d" for the two characters U+540D U+524D).
std::string VisibleUtf16Text(std::u16string_view units);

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
