/*
 * Recognises a document's encoding by its byte-order mark, converts UTF-16 to UTF-8 and judges
 * whether a file's first bytes look like a JSON object. DecodeDocument and LooksLikeJsonDocument
 * both start from ByMark, which splits off a UTF-16 mark and views the rest without copying.
 * Decoding is strict about odd lengths and broken surrogate pairs, while the look merely skips
 * blanks and tests one character.
 */
#include "cli/document_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/text.h"
#include "common/utf16_text.h"

namespace quindle::cli {
namespace {

constexpr std::array<std::uint8_t, 3> kUtf8Mark{0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> kUtf16LittleEndianMark{0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BigEndianMark{0xFE, 0xFF};

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& mark) {
  // The size is tested first, so that std::equal never reads past the end of a short input.
  return bytes.size() >= N && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// How the bytes after a byte-order mark hold their characters.
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

struct MarkedText {
  Encoding encoding = Encoding::Utf8;
  std::span<const std::uint8_t> text;  // after a UTF-16 mark; a UTF-8 one stays
};

MarkedText ByMark(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, kUtf16LittleEndianMark)) {
    return {Encoding::Utf16LittleEndian, bytes.subspan(kUtf16LittleEndianMark.size())};
  }
  if (StartsWith(bytes, kUtf16BigEndianMark)) {
    return {Encoding::Utf16BigEndian, bytes.subspan(kUtf16BigEndianMark.size())};
  }
  return {Encoding::Utf8, bytes};
}

// Needs 2 * index + 1 to lie inside text. The bytes 7B 00 give 0x007B, which is '{', in
// little-endian order and 0x7B00 in big-endian order.
char16_t UnitAt(std::span<const std::uint8_t> text, std::size_t index, Encoding encoding) {
  const std::uint8_t first = text[2 * index];
  const std::uint8_t second = text[2 * index + 1];
  return encoding == Encoding::Utf16LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                 : static_cast<char16_t>(first << 8 | second);
}

// Unit 3 is reported at byte 8: 2 for the mark and 6 for the three units before it. Both UTF-16
// marks are 2 bytes long, so one size serves either order.
DocumentFailure NotUtf16(std::size_t unitIndex, const std::string& problem) {
  // Bytes counted from the file's start, the mark included.
  const std::size_t offset = kUtf16LittleEndianMark.size() + 2 * unitIndex;
  return {"not UTF-16", problem + " at byte " + std::to_string(offset)};
}

Result<Bytes, DocumentFailure> Utf8FromUtf16(std::span<const std::uint8_t> text,
                                             Encoding encoding) {
  if (text.size() % 2 != 0) {
    return DocumentFailure{"not UTF-16",
                           "the document ends inside a character (" +
                               std::to_string(text.size() + kUtf16LittleEndianMark.size()) +
                               " bytes, an odd number)"};
  }
  const std::size_t units = text.size() / 2;
  Bytes utf8;
  // A lower bound: each unit outside a pair gives at least one byte, and a pair gives four.
  utf8.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = UnitAt(text, i, encoding);
    // A low surrogate that belongs to a pair is skipped together with its high one, so one met
    // here stands alone.
    if (IsLowSurrogate(unit)) return NotUtf16(i, "a low surrogate without its high one");
    if (!IsHighSurrogate(unit)) {
      AppendUtf8(utf8, unit);
      continue;
    }
    const std::optional<char32_t> low =
        i + 1 < units ? std::optional<char32_t>(UnitAt(text, i + 1, encoding)) : std::nullopt;
    if (!low || !IsLowSurrogate(*low)) return NotUtf16(i, "a high surrogate without its low one");
    // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00));
    ++i;
  }
  return utf8;
}

bool IsJsonBlank(std::uint8_t byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

Status<DocumentFailure> DecodeDocument(Bytes& document) {
  const MarkedText marked = ByMark(document);
  // UTF-8 stays where it is: a document may be long.
  if (marked.encoding == Encoding::Utf8) return kOk;
  auto utf8 = Utf8FromUtf16(marked.text, marked.encoding);
  if (!utf8) return utf8.error();
  // Replaced only after the whole conversion succeeded: marked views these very bytes until then,
  // and a failure leaves the document as it was.
  document = std::move(utf8).value();
  return kOk;
}

bool LooksLikeJsonDocument(std::span<const std::uint8_t> start) {
  MarkedText marked = ByMark(start);
  if (marked.encoding == Encoding::Utf8 && StartsWith(marked.text, kUtf8Mark)) {
    marked.text = marked.text.subspan(kUtf8Mark.size());
  }
  const bool wide = marked.encoding != Encoding::Utf8;
  const std::size_t step = wide ? 2 : 1;
  // Stops before an incomplete unit, so a lone last byte of UTF-16 is not looked at.
  for (std::size_t at = 0; at + step <= marked.text.size(); at += step) {
    char32_t c = marked.text[at];
    if (wide) c = UnitAt(marked.text, at / 2, marked.encoding);
    // The range test must precede the cast: cut to one byte, 0x0120 would become 0x20 and pass for
    // a space.
    if (c < 0x80 && IsJsonBlank(static_cast<std::uint8_t>(c))) continue;
    // The first character that is not blank decides, so a document starting with '[' gives false,
    // as does input that is empty or all blanks.
    return c == '{';
  }
  return false;
}

}  // namespace quindle::cli
