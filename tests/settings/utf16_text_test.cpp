// Registry texts between Windows-1252 and UTF-16, and data as the registry keeps it.

#include "settings/utf16_text.h"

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

TEST(Utf16Text, TextDataIsStoredAsLittleEndianUnitsAndOtherDataUnchanged) {
  const Bytes data = {'C', ':', 0x80, 0x00};
  const Bytes asText = {'C', 0, ':', 0, 0xAC, 0x20, 0x00, 0x00};
  for (const std::uint32_t type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(IsTextType(type));
    EXPECT_EQ(StoredFromData(type, data), asText);
    EXPECT_EQ(DataFromStored(type, asText), data);
  }
  for (const std::uint32_t type : {0u, 3u, 4u, 6u, 0x12345678u}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(IsTextType(type));
    EXPECT_EQ(StoredFromData(type, data), data);
    EXPECT_EQ(DataFromStored(type, asText), asText);
  }
}

TEST(Utf16Text, StoredTextOfAnOddSizeLosesItsLastByte) {
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{'D', 0, ':', 0, '\\'}), (Bytes{'D', ':'}));
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{'x'}), Bytes{});
  EXPECT_EQ(DataFromStored(REG_SZ, Bytes{}), Bytes{});
}

}  // namespace
}  // namespace quindle
