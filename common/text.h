#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

// Texts inside Quindle hold one character per byte, in the Windows-1252 code page that the
// game's files use. Unicode appears only at the edges: JSON, the window and file-system paths.
namespace quindle {

// The Unicode code point that a Windows-1252 byte stands for. The five bytes that the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same
// value.
char32_t CodePointOfByte(unsigned char byte);

// The Windows-1252 byte of a code point; nullopt for a character the code page cannot represent.
std::optional<unsigned char> ByteOfCodePoint(char32_t cp);

// UTF-8 form of a single-byte text. Every byte has a character, so this never fails.
std::string Utf8FromText(std::string_view text);

// Appends the UTF-8 form of codePoint to out, a std::string or Bytes.
template <typename Out>
void AppendUtf8(Out& out, char32_t codePoint) {
  using Unit = typename Out::value_type;
  const auto put = [&out](char32_t unit) { out.push_back(static_cast<Unit>(unit)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | codePoint >> 6);
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | codePoint >> 12);
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | codePoint >> 18);
    put(0x80 | (codePoint >> 12 & 0x3F));
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

// Single-byte text of a UTF-8 string; empty when the string is not valid UTF-8 or holds a
// character that Windows-1252 cannot represent.
std::optional<std::string> TextFromUtf8(std::string_view utf8);

// The first character of a UTF-8 string that has no Windows-1252 byte: its position, counted
// from 1, and its code point, which malformed UTF-8 has not.
struct UnrepresentableCharacter {
  std::size_t position = 0;
  std::optional<char32_t> codePoint;

  bool operator==(const UnrepresentableCharacter&) const = default;
};

// TextFromUtf8, saying which character fails.
Result<std::string, UnrepresentableCharacter> TextFromUtf8Checked(std::string_view utf8);

// "U+4E00": a code point as Unicode names it.
std::string CodePointName(char32_t codePoint);

// Single-byte text of a UTF-8 string, losing nothing, for messages that name paths: a
// character that Windows-1252 cannot represent becomes "\u{XXXX}" (its code point in hex) and a
// byte that is not part of valid UTF-8 "\xHH".
std::string TextFromUtf8Escaping(std::string_view utf8);

// Upper- and lower-casing within Windows-1252: a-z and every accented letter that has a partner
// in the code page (à-þ but ÷, š, œ, ž, ÿ). ß and µ have no single-byte partner and stay.
std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);

// The text of an integer as every caption and row shows it: one leading blank for 0 and above,
// a minus sign and no blank for negative numbers (7 gives " 7", -7 gives "-7").
std::string NumberText(std::int64_t number);

// A count with its noun as messages give it: "1 byte", "0 bytes", "3 bytes".
std::string CountText(std::uint64_t count, std::string_view noun, std::string_view nouns);

// File-system paths from and to single-byte texts, through UTF-8.
std::filesystem::path PathFromText(std::string_view text);
// Characters that Windows-1252 cannot represent become '?'.
std::string TextFromPath(const std::filesystem::path& path);

// File-system paths from and to UTF-8, as arguments and output are. A plain std::string is not
// UTF-8 to every system's paths (Windows reads it in its ANSI code page). Where paths are
// UTF-16, a byte that is not part of valid UTF-8 becomes U+FFFD; where they are bytes, the
// bytes stay as they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// Single-byte texts as the user sees them in a line of output: UTF-8, with every control
// character in a visible escaped form, so that a '\0' inside a header or a name shows and a line
// feed cannot break the line.
//
// "\0", "\t", "\n", "\r", "\\", "\"" and "\xHH" for the other C0 and C1 controls and DEL;
// every other byte becomes the UTF-8 of its Windows-1252 character.
std::string VisibleText(std::string_view text);
// VisibleText with the double quote as it is, for a text that stands alone, such as the
// header in the window's message.
std::string VisibleTextKeepingQuotes(std::string_view text);

// VisibleText between double quotes, so that empty texts and blanks at either end show too.
std::string QuotedText(std::string_view text);

// A path as messages show it: its own UTF-8 letters as they are, with the escapes of
// VisibleText for control characters and backslashes (except on Windows, where the backslash
// parts the names), and "\xHH" for each byte that is not part of valid UTF-8, so that every path
// gives one line that names its bytes.
std::string PathText(const std::filesystem::path& path);

// The number of characters a UTF-8 text shows, for lining up columns.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace quindle
