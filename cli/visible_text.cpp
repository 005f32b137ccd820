/*
 * Turns text of one byte per character into printable UTF-8 with backslash escapes, and measures
 * UTF-8 by counting its characters.
 */
#include "cli/visible_text.h"

#include "common/text.h"

namespace quindle::cli {
namespace {

bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::string HexEscape(unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // The high four bits give the first digit: 0x1B becomes \x1B.
  return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    switch (character) {
      // Each continue here goes on with the next character of the loop, past the conversion below
      // the switch.
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      default:
        break;
    }
    // The test is made on the code point the byte stands for, but the escape shows the byte
    // itself.
    if (IsControl(CodePointOfByte(byte))) {
      out += HexEscape(byte);
    } else {
      out += Utf8FromText(std::string_view(&character, 1));
    }
  }
  return out;
}

std::string QuotedText(std::string_view text) { return '"' + VisibleText(text) + '"'; }

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  // Counts code points: the bytes C3 A9 give 1, and a wide or combining character also counts as
  // 1.
  for (const char character : utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(character) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace quindle::cli
