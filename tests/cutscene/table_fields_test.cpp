/*
 * Checks how table fields take numbers and text: the range of each field, which given or typed
 * numbers become a 64-bit value, and the reason given for refusing the others. It also covers
 * turning UTF-8 text into the eight-byte header, matching an actor count against a list, and
 * reading or setting a field through its owning struct. The tests share no state. Where a call can
 * be refused, a test first compares whether there is a value, and only then the value or the
 * refusal.
 */
#include "cutscene/table_fields.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quindle {
namespace {

// FileLength and RunOffset stop at the top of std::int64_t, the type in which FieldNumber returns
// a value, so their range is narrower than an unsigned 64-bit one. SecondWord is the only 32-bit
// field here without a sign.
TEST(TableFields, EachFieldHoldsTheRangeOfItsBytes) {
  const struct {
    TableField field;
    const char* range;
  } cases[] = {
      {TableField::RecordOffset, "-2147483648..2147483647"},
      {TableField::SecondWord, "0..4294967295"},
      {TableField::ActorCount, "-32768..32767"},
      {TableField::FrameCount, "-32768..32767"},
      {TableField::Value0, "-2147483648..2147483647"},
      {TableField::FrameOffset, "-2147483648..2147483647"},
      {TableField::ObjectSlot, "-32768..32767"},
      {TableField::MeshCount, "-32768..32767"},
      {TableField::FileLength, "0..9223372036854775807"},
      {TableField::RunOffset, "0..9223372036854775807"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(RangeText(RangeOf(each.field)), each.range) << static_cast<int>(each.field);
  }
}

// Whole numbers are taken however they are written; a fraction or a value out of range is not.
TEST(TableFields, ANumberIsTakenWhenItsValueIsWholeAndInRange) {
  // The type of each literal matters, since signed, unsigned and floating numbers reach
  // FieldNumber as different kinds. 2^63 appears both as an unsigned integer and as a decimal:
  // neither fits std::int64_t, and converting such a double before checking its range would be
  // undefined behaviour.
  const struct {
    const char* name;
    TableField field;
    GivenNumber number;
    Result<std::int64_t, NumberRefusal> expected;
  } cases[] = {
      {"integer", TableField::ObjectSlot, std::int64_t{-1}, std::int64_t{-1}},
      {"top of int16", TableField::ObjectSlot, std::int64_t{32767}, std::int64_t{32767}},
      {"past int16", TableField::ObjectSlot, std::int64_t{32768}, NumberRefusal::OutOfRange},
      {"below int16", TableField::MeshCount, std::int64_t{-32769}, NumberRefusal::OutOfRange},
      {"unsigned", TableField::SecondWord, std::uint64_t{4294967295u}, std::int64_t{4294967295}},
      {"unsigned past 32 bits", TableField::SecondWord, std::uint64_t{4294967296u},
       NumberRefusal::OutOfRange},
      {"negative second word", TableField::SecondWord, std::int64_t{-1}, NumberRefusal::OutOfRange},
      {"unsigned past int64", TableField::FileLength, std::uint64_t{9223372036854775808u},
       NumberRefusal::OutOfRange},
      {"2.0", TableField::FrameCount, 2.0, std::int64_t{2}},
      {"1e2", TableField::Value0, 1e2, std::int64_t{100}},
      {"-0.0", TableField::FrameOffset, -0.0, std::int64_t{0}},
      {"-2147483648.0", TableField::Value0, -2147483648.0, std::int64_t{-2147483648}},
      {"1.5", TableField::Value0, 1.5, NumberRefusal::NotWhole},
      {"-0.25", TableField::ObjectSlot, -0.25, NumberRefusal::NotWhole},
      {"4e4 past int16", TableField::ActorCount, 4e4, NumberRefusal::OutOfRange},
      {"2^63 as a decimal", TableField::FileLength, 9223372036854775808.0,
       NumberRefusal::OutOfRange},
      {"1e300", TableField::FileLength, 1e300, NumberRefusal::OutOfRange},
      {"-1e300", TableField::Value0, -1e300, NumberRefusal::OutOfRange},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto got = FieldNumber(each.field, each.number);
    // Both results must be on the same side before the branch below, which opens the expected
    // result on the side that got has.
    ASSERT_EQ(got.has_value(), each.expected.has_value());
    if (got) {
      EXPECT_EQ(got.value(), each.expected.value());
    } else {
      EXPECT_EQ(got.error(), each.expected.error());
    }
  }
}

TEST(TableFields, AHeaderHoldsEightCharactersOfWindows1252) {
  EXPECT_EQ(HeaderFromUtf8("NEWTABLE").value(), "NEWTABLE");
  // Eleven UTF-8 bytes make eight characters: C3 A9 becomes the single byte E9, and E2 82 AC
  // becomes 80. The length rule therefore counts characters, not input bytes.
  EXPECT_EQ(HeaderFromUtf8("caf\xC3\xA9 \xE2\x82\xAC!!").value(), "caf\xE9 \x80!!");
  // The length is passed because a string made from the bare literal would end at its first zero.
  // Zero characters are valid in a header.
  EXPECT_EQ(HeaderFromUtf8(std::string("\0\0\0\0\0\0\0\0", 8)).value(), std::string(8, '\0'));

  const auto shortHeader = HeaderFromUtf8("SHORT");
  ASSERT_FALSE(shortHeader);
  // An error without a character means that the length was wrong; characterCount then tells how
  // many were given.
  EXPECT_FALSE(shortHeader.error().character);
  EXPECT_EQ(shortHeader.error().characterCount, 5u);
  EXPECT_EQ(HeaderFromUtf8(std::string(1000000, 'A')).error().characterCount, 1000000u);

  // Eight characters, so the length is right and the refusal is about the last one, which has no
  // byte in Windows-1252. Its position counts characters from 1, hence 8.
  const auto outside = HeaderFromUtf8("ABCDEFG\xE4\xB8\x80");
  ASSERT_FALSE(outside);
  ASSERT_TRUE(outside.error().character);
  EXPECT_EQ(*outside.error().character, (UnrepresentableCharacter{8, U'\u4E00'}));
}

// A count of 1..99 needs exactly that many entries, and any other count needs none. So 100 matches
// an empty list but not a list of 100.
TEST(TableFields, AnActorListHoldsAsManyEntriesAsItsCountLists) {
  const struct {
    std::int16_t actorCount;
    std::size_t listed;
    bool matches;
  } cases[] = {
      {1, 1, true},  {99, 99, true},    {0, 0, true},  {100, 0, true}, {-3, 0, true},
      {2, 1, false}, {100, 100, false}, {0, 1, false}, {-1, 1, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::to_string(each.actorCount) + " with " + std::to_string(each.listed));
    const auto checked = CheckActorList(each.actorCount, each.listed);
    EXPECT_EQ(checked.has_value(), each.matches);
    if (!checked) {
      EXPECT_EQ(checked.error().actorCount, each.actorCount);
      EXPECT_EQ(checked.error().listed, each.listed);
    }
  }
}

// Each field reads and sets the model's member of its name, and only in its owner.
TEST(TableFields, AFieldIsReadAndSetInItsOwnerAlone) {
  CutSceneRecord record;
  ActorEntry actor;
  // Every field gets a different number, so a field wired to the wrong member shows up in the
  // comparisons below. The record's seven fields take 1..7 and the actor's three take 8..10, which
  // also fixes the order FieldsOf gives them in.
  std::int64_t next = 1;
  for (const FieldLayout& each : FieldsOf(FieldOwner::Record)) SetField(record, each.field, next++);
  for (const FieldLayout& each : FieldsOf(FieldOwner::Actor)) SetField(actor, each.field, next++);
  // The actor count was set to 1, yet the list stays empty: SetField changes the number alone and
  // adds no entries.
  EXPECT_EQ(record, (CutSceneRecord{1, 2, {3, 4, 5, 6, 7}, {}}));
  EXPECT_EQ(actor, (ActorEntry{8, 9, 10}));
  EXPECT_EQ(FieldValue(record, TableField::Value3), record.soundTrack());
  EXPECT_EQ(FieldValue(actor, TableField::ObjectSlot), 9);
  const TableEntry entry{-9, 4294967295u};
  EXPECT_EQ(FieldValue(entry, TableField::RecordOffset), -9);
  // The second word has to widen as an unsigned number; going through a signed 32-bit type would
  // give -1.
  EXPECT_EQ(FieldValue(entry, TableField::SecondWord), 4294967295);

  // A field of another owner and a value out of range both throw here instead of returning a
  // refusal. 32768 is one past the top of the 16-bit frameCount.
  EXPECT_THROW(SetField(record, TableField::ObjectSlot, 1), std::invalid_argument);
  EXPECT_THROW(SetField(actor, TableField::FrameCount, 1), std::invalid_argument);
  EXPECT_THROW(SetField(record, TableField::FrameCount, 32768), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(FieldValue(entry, TableField::FrameCount)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(FieldValue(record, TableField::FileLength)),
               std::invalid_argument);
}

// What a user types into a field is taken by the same rules as a document's numbers.
TEST(TableFields, ATypedNumberIsTakenAsADocumentsNumberIsAndAnyOtherTextIsRefused) {
  // Blanks around the number and one leading sign are accepted, and so are a fraction or exponent
  // when the value is whole. A decimal point needs digits on both sides. Well-formed numbers too
  // large even for a double, such as -1e400, count as out of range and not as bad text.
  const struct {
    const char* text;
    TableField field;
    Result<std::int64_t, NumberRefusal> expected;
  } cases[] = {
      {"12", TableField::FrameCount, std::int64_t{12}},
      {"  -7\t", TableField::MeshCount, std::int64_t{-7}},
      {"+5", TableField::Value0, std::int64_t{5}},
      {"2.0", TableField::FrameCount, std::int64_t{2}},
      {"1e2", TableField::Value0, std::int64_t{100}},
      {"-32768", TableField::ObjectSlot, std::int64_t{-32768}},
      {"32768", TableField::ObjectSlot, NumberRefusal::OutOfRange},
      {"2147483648", TableField::FrameOffset, NumberRefusal::OutOfRange},
      {"99999999999999999999", TableField::Value0, NumberRefusal::OutOfRange},
      {"-1e400", TableField::Value0, NumberRefusal::OutOfRange},
      {"1.5", TableField::Value0, NumberRefusal::NotWhole},
      {"", TableField::Value0, NumberRefusal::NotANumber},
      {"   ", TableField::Value0, NumberRefusal::NotANumber},
      {"abc", TableField::Value0, NumberRefusal::NotANumber},
      {"12abc", TableField::Value0, NumberRefusal::NotANumber},
      {"0x10", TableField::Value0, NumberRefusal::NotANumber},
      {"1.", TableField::Value0, NumberRefusal::NotANumber},
      {".5", TableField::Value0, NumberRefusal::NotANumber},
      {"1e", TableField::Value0, NumberRefusal::NotANumber},
      {"--1", TableField::Value0, NumberRefusal::NotANumber},
      {"+-1", TableField::Value0, NumberRefusal::NotANumber},
      {"inf", TableField::Value0, NumberRefusal::NotANumber},
      {"nan", TableField::Value0, NumberRefusal::NotANumber},
      {"1 2", TableField::Value0, NumberRefusal::NotANumber},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    const auto value = FieldNumberFromText(each.field, each.text);
    ASSERT_EQ(value.has_value(), each.expected.has_value());
    if (value) {
      EXPECT_EQ(value.value(), each.expected.value());
    } else {
      EXPECT_EQ(value.error(), each.expected.error());
    }
  }
}

// The text is repeated as the caller passes it, so the quotes around abc come from the argument. A
// text that is not a number gets no range in its message.
TEST(TableFields, ARefusedNumberIsToldInOneLineWithTheFieldsRange) {
  EXPECT_EQ(DescribeNumberRefusal("40000", TableField::FrameCount, NumberRefusal::OutOfRange),
            "40000 is outside -32768..32767");
  EXPECT_EQ(DescribeNumberRefusal("1.5", TableField::Value0, NumberRefusal::NotWhole),
            "1.5 is not a whole number in -2147483648..2147483647");
  EXPECT_EQ(DescribeNumberRefusal("\"abc\"", TableField::MeshCount, NumberRefusal::NotANumber),
            "\"abc\" is not a number");
}

}  // namespace
}  // namespace quindle
