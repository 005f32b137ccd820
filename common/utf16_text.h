#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Texts between the program's single-byte texts (Windows-1252) and the UTF-16 that Windows keeps
// (in its registry, its wide calls and its controls), converted with the program's own code page
// tables, so that the result does not depend on the ANSI code page of the machine.
namespace quindle {

// The two halves of a surrogate pair, which stand for one character above U+FFFF.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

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

// The UTF-16 units of text data kept little-endian, as the registry keeps it; an odd last byte,
// which only another program can store, is left out.
std::u16string UnitsFromStored(std::span<const std::uint8_t> stored);

// UTF-16 text as VisibleText shows a single-byte text, for a listing of what the Windows
// registry holds: each unit that Windows-1252 has as its character, with VisibleText's escapes,
// and each other unit (a character outside Windows-1252, or half of a surrogate pair) as
// "\u" and its four hex digits, so that two texts that differ never look the same
// ("\u540d\u524d" for the two characters U+540D U+524D).
std::string VisibleUtf16Text(std::u16string_view units);

}  // namespace quindle
