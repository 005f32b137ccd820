/*
 * Checks the conversions between single-byte text, UTF-8 and file paths, and the forms in which
 * numbers, texts and paths are shown. Most tests run a table of inputs and exact results through
 * one function. The CodePage tests fix which character each byte stands for, and the later
 * expectations on casing, paths and visible text rest on that mapping. The tests share no state
 * and can run in any order. Texts with a zero byte are built with an explicit length, since a
 * plain literal would end there.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace quindle {
namespace {

TEST(NumberText, BlankBeforeNonNegativeMinusBeforeNegative) {
  // Zero counts as non-negative, and the other values include the limits of 16-bit and 32-bit
  // integers. The LL suffix makes the last literal a signed 64-bit one before the minus applies,
  // as 2147483648 does not fit a 32-bit int.
  const struct {
    std::int64_t number;
    const char* text;
  } cases[] = {{0, " 0"},
               {7, " 7"},
               {-7, "-7"},
               {32767, " 32767"},
               {-32768, "-32768"},
               {2147483647, " 2147483647"},
               {-2147483648LL, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.number), c.text) << c.number;
}

// No two bytes may share a character, or one of them would come back changed. The zero byte is
// among them, so neither direction may stop at it.
TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Utf8FromText(all);
  const auto back = TextFromUtf8(utf8);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(CodePage, SpecialBytesMapToTheirCharacters) {
  EXPECT_EQ(CodePointOfByte(0x80), U'\u20AC');
  EXPECT_EQ(CodePointOfByte(0x9F), U'\u0178');
  EXPECT_EQ(CodePointOfByte(0xE9), U'\u00E9');
  // Bytes without a character of their own map to the code point of the same number, 0x81 to
  // U+0081, which lets them round-trip too.
  for (int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(CodePointOfByte(static_cast<unsigned char>(unassigned)),
              static_cast<char32_t>(unassigned));
  }
  // The euro sign takes three bytes in UTF-8, and the zero byte and the A one each, so 3 bytes
  // become 5.
  EXPECT_EQ(Utf8FromText(std::string("\x80\0A", 3)), std::string("\xE2\x82\xAC\0A", 5));
}

TEST(CodePage, Utf8OutsideTheCodePageIsRefused) {
  // Well-formed UTF-8, but the code page has no byte for it; it differs from the euro sign,
  // U+20AC, only in its last byte.
  EXPECT_FALSE(TextFromUtf8("\xE2\x82\xAD").has_value());  // U+20AD
  EXPECT_FALSE(TextFromUtf8("\xC3").has_value());          // cut short
  EXPECT_FALSE(TextFromUtf8("\xC0\xAF").has_value());      // overlong
  EXPECT_FALSE(TextFromUtf8("\xED\xA0\x80").has_value());  // surrogate
  EXPECT_EQ(TextFromUtf8("caf\xC3\xA9"), std::optional<std::string>("caf\xE9"));
}

TEST(CodePage, TheFirstCharacterOutsideTheCodePageIsNamedByItsPlace) {
  // Places count characters from 1, not bytes: after a, b and the two-byte é the next character is
  // the 4th, though it starts at the 5th byte. Only the first failure is reported, so the emoji
  // later in that text does not appear. Bytes that form no character have a place but no code
  // point.
  const struct {
    const char* utf8;
    UnrepresentableCharacter expected;
  } cases[] = {
      {"\xE2\x82\xAD", {1, U'\u20AD'}},
      {"ab\xC3\xA9\xE4\xB8\x80z\xF0\x9F\x98\x80", {4, U'\u4E00'}},  // after é, by characters
      {"abc\xC3", {4, std::nullopt}},                               // cut short
      {"\xC0\xAF", {1, std::nullopt}},                              // overlong
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.utf8);
    const auto text = TextFromUtf8Checked(each.utf8);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error(), each.expected);
  }
  EXPECT_EQ(TextFromUtf8Checked("caf\xC3\xA9").value(), "caf\xE9");
}

TEST(CodePage, CodePointsAreNamedInUnicodesForm) {
  // At least four hexadecimal digits, padded with zeros, and more only when the number needs them.
  EXPECT_EQ(CodePointName(U'\0'), "U+0000");
  EXPECT_EQ(CodePointName(U'\u4E00'), "U+4E00");
  EXPECT_EQ(CodePointName(U'\U0001F600'), "U+1F600");
  EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

// Every character keeps a mark: those of the code page as their byte, others as escapes.
TEST(CodePage, Utf8BecomesSingleByteTextWithEscapesForTheRest) {
  const struct {
    const char* utf8;
    const char* text;
  } cases[] = {
      {"plain /x/cutseq.pak", "plain /x/cutseq.pak"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"caf\xC3\xA9 \xE4\xB8\xAD.pak", "caf\xE9 \\u{4E2D}.pak"},
      {"\xF0\x9F\x98\x80", "\\u{1F600}"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\\u{141}\xF3"
       "d\\u{17A}"},
      {"cut \xFF\xC3 short", "cut \\xFF\\xC3 short"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFromUtf8Escaping(c.utf8), c.text) << c.utf8;
}

TEST(Casing, LettersWithPartnersInTheCodePage) {
  EXPECT_EQ(UpperCaseText("abc xyz 09"), "ABC XYZ 09");
  // Most pairs lie 0x20 apart, as 0xE0 and 0xC0, but 0x9A, 0x9C and 0x9E lie 0x10 above their
  // capitals and 0xFF goes to 0x9F. The division sign 0xF7 sits among the letters and must stay.
  EXPECT_EQ(UpperCaseText("\xE0\xFE\xF7\x9A\x9C\x9E\xFF"), "\xC0\xDE\xF7\x8A\x8C\x8E\x9F");
  EXPECT_EQ(UpperCaseText("\xDF\xB5"), "\xDF\xB5");  // sharp s and micro sign stay
  EXPECT_EQ(LowerCaseText("ERR \xC0\xDE\xD7\x8A\x8C\x8E\x9F"), "err \xE0\xFE\xD7\x9A\x9C\x9E\xFF");
  EXPECT_EQ(UpperCaseText(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(Paths, TextsBecomeUtf8Paths) {
  EXPECT_EQ(PathFromText("/tmp/caf\xE9").string(), "/tmp/caf\xC3\xA9");
  // Built from UTF-8 explicitly: a path from a plain string is not UTF-8 everywhere.
  EXPECT_EQ(TextFromPath(std::filesystem::path(u8"/tmp/caf\u00E9")), "/tmp/caf\xE9");
  // A character the code page lacks becomes a question mark, so this direction can lose
  // information.
  EXPECT_EQ(TextFromPath(std::filesystem::path(u8"/tmp/\u4E2D")), "/tmp/?");
}

TEST(Paths, Utf8TextsAndPathsConvertBothWays) {
  const std::string name = "/tmp/caf\xC3\xA9/\xE4\xB8\xAD.bin";  // café, 中
  EXPECT_EQ(PathFromUtf8(name), std::filesystem::path(u8"/tmp/caf\u00E9/\u4E2D.bin"));
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
  // A byte that is not part of valid UTF-8 stays where paths are bytes, and where they are
  // UTF-16 becomes U+FFFD.
  const std::string damaged = "/tmp/a\xFF.bin";
  // True on POSIX, where path characters are char, and false on Windows, where they are wchar_t.
  constexpr bool kPathsAreBytes = std::is_same_v<std::filesystem::path::value_type, char>;
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(damaged)),
            kPathsAreBytes ? damaged : std::string("/tmp/a\xEF\xBF\xBD.bin"));
}

TEST(VisibleText, ControlCharactersShowAsEscapes) {
  // The input is single-byte text and the result UTF-8. Control characters without a short escape
  // show as \xNN, and so do the unassigned 0x81 and 0x9D, while 0x80 is the euro sign and shows as
  // itself.
  const struct {
    std::string text;
    const char* visible;
  } cases[] = {
      {std::string("a\0b", 3), "a\\0b"},
      {"\t\n\r", "\\t\\n\\r"},
      {"back\\slash \"quoted\"", "back\\\\slash \\\"quoted\\\""},
      {"\x01\x1F\x7F\x81\x9D", "\\x01\\x1F\\x7F\\x81\\x9D"},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.visible) << c.visible;
  EXPECT_EQ(QuotedText(" a "), "\" a \"");
  // Counts characters, not bytes: these 9 bytes of UTF-8 take 6 columns.
  EXPECT_EQ(DisplayWidth("caf\xC3\xA9 \xE2\x82\xAC"), 6u);
}

TEST(VisibleTextKeepingQuotes, EscapesAsVisibleTextButForTheDoubleQuote) {
  EXPECT_EQ(VisibleTextKeepingQuotes("\"a\\b\"\t\x81\xE9"), "\"a\\\\b\"\\t\\x81\xC3\xA9");
}

// A path of the given UTF-8 bytes; where paths are not bytes (Windows), only of valid UTF-8.
std::filesystem::path PathOfUtf8(const std::string& utf8) {
  // The path is built from char8_t, which is read as UTF-8 on each platform; plain char would be
  // read in the system's own encoding on Windows.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TEST(PathText, PathsShowTheirBytesOnOneLine) {
  // Valid UTF-8 stays as it is, even outside the code page. U+0085 shows as its two bytes,
  // \xC2\x85, and not as one code point.
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"/tmp/cutseq.bin", "/tmp/cutseq.bin"},
      {"/tmp/caf\xC3\xA9/\xE4\xB8\xAD", "/tmp/caf\xC3\xA9/\xE4\xB8\xAD"},  // kept as it is
      {"/tmp/a\nb\tc\rd", "/tmp/a\\nb\\tc\\rd"},
      {std::string("/tmp/a\0b", 8), "/tmp/a\\0b"},
      {"/tmp/\x1B[31m\x7F", "/tmp/\\x1B[31m\\x7F"},
      {"/tmp/next\xC2\x85line", "/tmp/next\\xC2\\x85line"},  // U+0085, a C1 control
      {"/tmp/back\\slash \"q\"",
       // The folder separator of Windows shows as itself.
       std::filesystem::path::preferred_separator == L'\\' ? "/tmp/back\\slash \"q\""
                                                           : "/tmp/back\\\\slash \"q\""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathText(PathOfUtf8(c.bytes)), c.shown) << c.shown;
}

TEST(PathText, BytesThatAreNotUtf8ShowAsEscapes) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows path is UTF-16 and cannot hold bytes that are not UTF-8";
#else
  // 0xFF never occurs in UTF-8, 0xC3 lacks its second byte, and 0xC0 0xAF is an overlong form.
  // Each such byte is escaped alone, and the space between them stays.
  EXPECT_EQ(PathText(std::filesystem::path("/tmp/\xFF\xC3 \xC0\xAF")),
            "/tmp/\\xFF\\xC3 \\xC0\\xAF");
#endif
}

}  // namespace
}  // namespace quindle
