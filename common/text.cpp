/*
 * Converts between Windows-1252 bytes, code points and UTF-8, changes letter case, and builds the
 * escaped forms that messages show. CodePointOfByte and ByteOfCodePoint read the same table in
 * opposite directions, and the text conversions are built on them. Decoding goes through
 * DecodeUtf8, which moves the position only on success, so each loop must either stop at a
 * malformed byte or step over it itself. Nothing changes between calls: the tables are constants.
 */
#include "common/text.h"

#include <array>
#include <type_traits>
#include <utility>

namespace quindle {
namespace {

// Code points of bytes 0x80-0x9F; the rest of the code page maps byte to code point unchanged.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Takes a code point, not a byte: byte 0x80 arrives here as U+20AC and is no control, while the
// unassigned byte 0x81 arrives as U+0081 and is one.
bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// value in upper-case hexadecimal, with at least atLeast digits.
std::string HexDigits(char32_t value, std::size_t atLeast) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string digits;
  // Each turn puts the lowest four bits in front, so 0x20AC grows as C, AC, 0AC, 20AC. The size
  // test adds leading zeros, and it alone gives the value 0 its digits.
  for (char32_t rest = value; rest != 0 || digits.size() < atLeast; rest >>= 4) {
    digits.insert(digits.begin(), kDigits[rest & 0x0F]);
  }
  return digits;
}

std::string HexEscape(unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // The width is fixed at two digits, so a digit that follows in the text cannot be taken for part
  // of the escape.
  return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// The short escape of a character that has one.
std::optional<std::string_view> NamedEscape(char32_t codePoint) {
  switch (codePoint) {
    case '\0':
      return "\\0";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      return std::nullopt;
  }
}

// Decodes one UTF-8 sequence at utf8[pos], advancing pos; nullopt for a malformed sequence.
std::optional<char32_t> DecodeUtf8(std::string_view utf8, std::size_t& pos) {
  // The lead byte is read unchecked, so pos must be below utf8.size().
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    // A continuation byte (10xxxxxx) or a byte from 0xF8 up cannot begin a sequence.
    return std::nullopt;
  }
  // Keeps the loop below from reading past the end when the text stops in the middle of a
  // sequence.
  if (utf8.size() - pos < static_cast<std::size_t>(length)) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  // Indexed by length; entries 0 and 1 only fill the places before 2. A value below its entry was
  // written with too many bytes: C0 80 gives 0, below 0x80, and is refused, as are surrogates and
  // values above U+10FFFF.
  constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallestOfLength[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return cp;
}

// The case partner of a Windows-1252 letter outside A-Z/a-z, or the byte itself.
constexpr unsigned char UpperCaseByte(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 0x20);
  // Capitals lie 0x20 lower here: 0xE9 (é) gives 0xC9 (É). 0xF7 is left out because it is ÷, and
  // 0xD7 is ×, not its capital.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 0x20);
  // These pairs are not 0x20 apart, so each is listed.
  switch (b) {
    case 0x9A:
      return 0x8A;  // š
    case 0x9C:
      return 0x8C;  // œ
    case 0x9E:
      return 0x8E;  // ž
    case 0xFF:
      return 0x9F;  // ÿ
    default:
      return b;
  }
}

// The inverse of UpperCaseByte for every letter that has a partner. The accented range must end at
// 0xDE: 0xDF is ß, and adding 0x20 would turn it into ÿ (0xFF).
constexpr unsigned char LowerCaseByte(unsigned char b) {
  if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 0x20);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<unsigned char>(b + 0x20);
  switch (b) {
    case 0x8A:
      return 0x9A;  // Š
    case 0x8C:
      return 0x9C;  // Œ
    case 0x8E:
      return 0x9E;  // Ž
    case 0x9F:
      return 0xFF;  // Ÿ
    default:
      return b;
  }
}

using ByteMap = std::array<unsigned char, 256>;

// Casing runs once per byte of every object name loaded, so each direction is a table.
template <typename Map>
constexpr ByteMap TableOf(Map map) {
  ByteMap table{};
  // The counter is wider than a byte, since an unsigned char would wrap from 255 to 0 and the loop
  // would not end.
  for (std::size_t b = 0; b < table.size(); ++b) table[b] = map(static_cast<unsigned char>(b));
  return table;
}

constexpr ByteMap kUpperCase = TableOf(UpperCaseByte);
constexpr ByteMap kLowerCase = TableOf(LowerCaseByte);

std::string MapBytes(std::string_view text, const ByteMap& table) {
  std::string out(text);
  // char may be signed, so without the inner cast a byte from 0x80 up could become an index far
  // outside the table.
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

enum class Quotes { Escaped, AsTheyAre };

// Works byte by byte: the code point decides how a byte is shown, and the byte itself goes into a
// hex escape. The reserved size is only a start, as one byte can become up to four characters.
std::string Visible(std::string_view text, Quotes quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    const char32_t codePoint = CodePointOfByte(byte);
    // Named escapes come before the control test, which would otherwise show a tab as "\x09".
    if (const auto escape = NamedEscape(codePoint)) {
      out += *escape;
    } else if (character == '"' && quotes == Quotes::Escaped) {
      out += "\\\"";
    } else if (IsControl(codePoint)) {
      out += HexEscape(byte);
    } else {
      AppendUtf8(out, codePoint);
    }
  }
  return out;
}

}  // namespace

std::string VisibleText(std::string_view text) { return Visible(text, Quotes::Escaped); }

std::string VisibleTextKeepingQuotes(std::string_view text) {
  return Visible(text, Quotes::AsTheyAre);
}

// A double quote inside the text is escaped, so the closing one cannot be mistaken.
std::string QuotedText(std::string_view text) { return '"' + VisibleText(text) + '"'; }

// Where the backslash parts a path's names (Windows), it shows as itself, not as an escape.
constexpr bool kBackslashSeparatesNames = std::filesystem::path::preferred_separator == L'\\';

std::string PathText(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  // The view points into u8, which must outlive it.
  const std::string_view utf8(reinterpret_cast<const char*>(u8.data()), u8.size());
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const auto codePoint = DecodeUtf8(utf8, pos);
    if (!codePoint) {
      // DecodeUtf8 left pos at the malformed byte; escaping just that byte and moving on lets
      // decoding resume at the next one.
      out += HexEscape(static_cast<unsigned char>(utf8[pos++]));
    } else if (*codePoint == U'\\' && kBackslashSeparatesNames) {
      // Handled ahead of NamedEscape, which would double the backslash.
      out += '\\';
    } else if (const auto escape = NamedEscape(*codePoint)) {
      out += *escape;
    } else if (IsControl(*codePoint)) {
      // A control character from U+0080 up has two bytes in UTF-8, and both are shown: U+0085
      // gives "\xC2\x85", where VisibleText gives "\x85" for its single byte.
      for (std::size_t i = start; i < pos; ++i)
        out += HexEscape(static_cast<unsigned char>(utf8[i]));
    } else {
      out.append(utf8.substr(start, pos - start));
    }
  }
  return out;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (const char character : utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(character) & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::optional<unsigned char> ByteOfCodePoint(char32_t cp) {
  // Code points 0x80-0x9F must go through the table: U+0081 is found there and gives 0x81, but
  // U+0080 is not, because byte 0x80 stands for U+20AC.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
    if (kHighControlRange[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

char32_t CodePointOfByte(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControlRange[byte - 0x80];
  return byte;
}

std::string Utf8FromText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> TextFromUtf8(std::string_view utf8) {
  auto text = TextFromUtf8Checked(utf8);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

Result<std::string, UnrepresentableCharacter> TextFromUtf8Checked(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // out holds one byte per character converted so far, so this counts characters, not UTF-8
    // bytes: in C3 A9 FF the malformed byte is at position 2.
    const std::size_t position = out.size() + 1;
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) return UnrepresentableCharacter{position, std::nullopt};
    const auto byte = ByteOfCodePoint(*cp);
    if (!byte) return UnrepresentableCharacter{position, *cp};
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string CodePointName(char32_t codePoint) { return "U+" + HexDigits(codePoint, 4); }

std::string TextFromUtf8Escaping(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) {
      out += HexEscape(static_cast<unsigned char>(utf8[pos++]));
    } else if (const auto byte = ByteOfCodePoint(*cp)) {
      out.push_back(static_cast<char>(*byte));
    } else {
      // The number of digits varies, so the braces mark where they end.
      out += "\\u{" + HexDigits(*cp, 1) + "}";
    }
  }
  return out;
}

// Casing maps one byte to one byte, so the length stays the same.
std::string UpperCaseText(std::string_view text) { return MapBytes(text, kUpperCase); }
std::string LowerCaseText(std::string_view text) { return MapBytes(text, kLowerCase); }

std::string NumberText(std::int64_t number) {
  return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

std::string CountText(std::uint64_t count, std::string_view noun, std::string_view nouns) {
  return std::to_string(count) + " " + std::string(count == 1 ? noun : nouns);
}

std::filesystem::path PathFromText(std::string_view text) {
  return PathFromUtf8(Utf8FromText(text));
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // Byte paths take the input unchanged, malformed or not, so that such file names can still be
  // reached. The other branch repairs the text before it is converted to wide units.
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } else {
    std::string valid;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      const std::size_t start = pos;
      if (DecodeUtf8(utf8, pos)) {
        valid.append(utf8.substr(start, pos - start));
      } else {
        valid += "\xEF\xBF\xBD";  // U+FFFD
        // One replacement character for each malformed byte, then decoding tries again at the
        // next.
        ++pos;
      }
    }
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
  }
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string TextFromPath(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  const std::string_view utf8(reinterpret_cast<const char*>(u8.data()), u8.size());
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    // Malformed bytes and characters without a Windows-1252 byte both end up as '?', so different
    // paths can give the same text, which may not lead back to the file.
    const auto byte = cp ? ByteOfCodePoint(*cp) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : '?');
    if (!cp) ++pos;  // skip the malformed byte
  }
  return out;
}

}  // namespace quindle
