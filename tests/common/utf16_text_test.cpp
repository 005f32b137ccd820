// Texts between Windows-1252 and UTF-16.

#include "common/utf16_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/bytes.h"

namespace quindle {
namespace {

using testing::AllByteValues;

TEST(Utf16Text, EveryByteHasItsCodePointAndComesBack) {
  const std::string text = AllByteValues();
  const std::u16string units = Utf16FromText(text);
  ASSERT_EQ(units.size(), 256u);
  EXPECT_EQ(units[0x00], u'\0');
  EXPECT_EQ(units[0x41], u'A');
  EXPECT_EQ(units[0x80], u'\u20AC');  // euro sign
  EXPECT_EQ(units[0x81], u'\u0081');  // unassigned: the C1 control of the same value
  EXPECT_EQ(units[0x9F], u'\u0178');  // Y with diaeresis
  EXPECT_EQ(units[0xE4], u'\u00E4');
  EXPECT_EQ(TextFromUtf16(units), text);
}

TEST(Utf16Text, UnitsWithoutAByteBecomeQuestionMarks) {
  struct Case {
    std::u16string units;
    std::string text;
  };
  const std::vector<Case> cases = {
      {u"\u0100", "?"},                                    // A with macron: not in the code page
      {u"\u2122\u2123", "\x99?"},                          // trade mark sign, then its neighbour
      {u"\U0001F600", "??"},                               // each half of a surrogate pair
      {u"a\u03A9b", "a?b"},                                // Greek omega between two letters
      {std::u16string(u"\0x", 2), std::string("\0x", 2)},  // a zero unit stays a zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextFromUtf16(c.units), c.text);
  }
}

TEST(Utf16Text, WideCharactersAreTheSameUnits) {
  EXPECT_EQ(WideFromText("C:\\\x80"), std::wstring(L"C:\\\u20AC"));
  EXPECT_EQ(TextFromWide(L"C:\\\u20AC\u0100"), "C:\\\x80?");
}

TEST(Utf16Text, ShownTextsKeepTheirCharactersOrEscapeThem) {
  struct Case {
    std::u16string units;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {u"", ""},
      {u"OrvaneObjIDFile", "OrvaneObjIDFile"},
      {u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},  // in Windows-1252: as they are
      {u"\u540D\u524D", "\\u540d\\u524d"},                // outside it: escaped
      {u"a\\b\"\t\u0081", "a\\\\b\\\"\\t\\x81"},          // VisibleText's escapes
      {u"\u0080", "\\u0080"},                             // U+0080 is no character of it
      {u"\U0001F600", "\\ud83d\\ude00"},                  // each half of the pair
      {std::u16string(1, char16_t{0xD800}), "\\ud800"},   // a lone surrogate
      {u"x\u4E2Dy", "x\\u4e2dy"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(VisibleUtf16Text(each.units), each.shown) << each.shown;
  }
}

// Names that the five operations' Windows-1252 gives alike, or that a listing could confuse,
// never show alike.
TEST(Utf16Text, DifferentTextsNeverShowAlike) {
  const std::vector<std::u16string> texts = {
      u"\u540D\u524D", u"\u540D\u79F0", u"??", u"\u4E2D", u"\u6587", u"?",
      u"\\u4e2d",      u"\\u4E2D",      u"\\", u"\\\\",   u"\u20AC", u"\u0080"};
  std::vector<std::string> shown;
  shown.reserve(texts.size());
  for (const std::u16string& text : texts) shown.push_back(VisibleUtf16Text(text));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t k = i + 1; k < shown.size(); ++k) {
      EXPECT_NE(shown[i], shown[k]) << i << " and " << k;
    }
  }
}

}  // namespace
}  // namespace quindle
