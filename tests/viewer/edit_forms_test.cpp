// The edit forms without the window: the fields they show, the objects they offer, and the
// record that what is typed gives.

#include "viewer/edit_forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/table_builder.h"

namespace quindle::testing {
namespace {

// Version 4 names slots 3 and 9 "Loom", slot 12 "Rain Barrel"; version 5 names slot 0 only.
std::unique_ptr<ObjectIdTables> Names() {
  auto names = std::make_unique<ObjectIdTables>();
  // The first index is the version minus 1, so [3] holds version 4. Two slots share "Loom" to make
  // that name ambiguous, which later tests rely on.
  names->objectNames[3][3] = "Loom";
  names->objectNames[3][9] = "Loom";
  names->objectNames[3][12] = "Rain Barrel";
  names->objectNames[4][0] = "Lara";
  return names;
}

TEST(EditForms, TheObjectFieldOffersNoneAndTheNamedSlotsOfTheGameVersion) {
  const auto names = Names();
  // None comes first, then the named slots in ascending order. Unnamed slots are left out, and the
  // slot in each text keeps the two Looms apart.
  EXPECT_EQ(ObjectChoices(4, *names), (std::vector<ObjectChoice>{{-1, "None (slot -1)"},
                                                                 {3, "Loom (slot 3)"},
                                                                 {9, "Loom (slot 9)"},
                                                                 {12, "Rain Barrel (slot 12)"}}));
  EXPECT_EQ(ObjectChoices(5, *names),
            (std::vector<ObjectChoice>{{-1, "None (slot -1)"}, {0, "Lara (slot 0)"}}));
  // Slots 7 and 500 have no name but lie within the name table, so their text is the bare slot;
  // 501 and -2 lie outside it and read as unknown.
  const struct {
    std::int16_t slot;
    const char* text;
  } texts[] = {{12, "Rain Barrel (slot 12)"}, {7, "(slot 7)"},        {500, "(slot 500)"},
               {501, "Unknown slot 501"},     {-2, "Unknown slot-2"}, {-1, "None (slot -1)"}};
  for (const auto& each : texts) EXPECT_EQ(ObjectChoiceText(each.slot, 4, *names), each.text);
}

TEST(EditForms, TypingFindsTheChoicesThatHoldTheTextInAnyLetterCase) {
  const std::vector<std::string> choices = {"None (slot -1)",        "Gu\xE9rard (slot 1)",
                                            "Loom (slot 3)",         "Loom (slot 9)",
                                            "Rain Barrel (slot 12)", "(slot 7)"};
  // Matching looks for the typed text anywhere in a choice and keeps the order of the choices.
  // "slot 1" finds slots 1 and 12 but not "slot -1", where the minus interrupts it; an empty text
  // finds them all.
  const struct {
    const char* typed;
    std::vector<std::string> found;
  } cases[] = {
      {"", choices},
      {"loom", {"Loom (slot 3)", "Loom (slot 9)"}},
      {"LoOM", {"Loom (slot 3)", "Loom (slot 9)"}},
      {"barr", {"Rain Barrel (slot 12)"}},  // a part inside the name
      {"GU\xC9", {"Gu\xE9rard (slot 1)"}},  // an accented capital
      {"12", {"Rain Barrel (slot 12)"}},    // a slot number
      {"(slot 9)", {"Loom (slot 9)"}},      // the slot as the choices show it
      {"slot 1", {"Gu\xE9rard (slot 1)", "Rain Barrel (slot 12)"}},  // every choice that holds it
      {"-1", {"None (slot -1)"}},
      {"(SLOT 7)", {"(slot 7)"}},  // an unnamed slot
      {"loom (slot 12)", {}},
      {"Lara", {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.typed);
    EXPECT_EQ(ObjectChoicesMatching(choices, each.typed), each.found);
  }
}

TEST(EditForms, ATypedObjectIsTakenByItsTextItsNameOrItsSlot) {
  const auto names = Names();
  // A slot written in the text decides even when the name before it is unknown, as 40 shows. A
  // bare name must belong to exactly one slot of the version; letter case and outer blanks do not
  // count. Numbers must fit 16 bits, so 32767 is taken and 32768 refused. A long name is cut to
  // its first 32 characters in the reason.
  const struct {
    const char* typed;
    Result<std::int16_t, std::string> slot;
  } cases[] = {
      {"Rain Barrel (slot 12)", std::int16_t{12}},
      {"  rain barrel ", std::int16_t{12}},
      {"RAIN BARREL", std::int16_t{12}},
      {"(slot 7)", std::int16_t{7}},
      {"anything (slot 40)", std::int16_t{40}},
      {"Unknown slot 501", std::int16_t{501}},
      {"Unknown slot-2", std::int16_t{-2}},
      {"None", std::int16_t{-1}},
      {"None (slot -1)", std::int16_t{-1}},
      {"12", std::int16_t{12}},
      {"32767", std::int16_t{32767}},
      {"Loom (slot 9)", std::int16_t{9}},
      {"Loom", std::string("\"Loom\" names slots 3 and 9; choose one from the list")},
      {"Lara", std::string("no object of game version 4 is named \"Lara\"")},
      {" ", std::string("a name from the list or a slot number is needed")},
      {"32768", std::string("32768 is outside -32768..32767")},
      {"1.5", std::string("1.5 is not a whole number in -32768..32767")},
      {"(slot x)", std::string("\"x\" is not a number")},
      {"A name far too long to be shown whole in one line of a reason",
       std::string("no object of game version 4 is named \"A name far too long to be shown "
                   "...\"")},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.typed);
    const auto slot = ObjectSlotFromText(each.typed, 4, *names);
    // Both results must agree on success or failure before value() or error() is read from them;
    // an unexpected reason is printed.
    ASSERT_EQ(slot.has_value(), each.slot.has_value()) << (slot ? "" : slot.error());
    if (slot) {
      EXPECT_EQ(slot.value(), each.slot.value());
    } else {
      EXPECT_EQ(slot.error(), each.slot.error());
    }
  }
}

TEST(EditForms, AFormsTextsGiveItsRecordAndAFieldLeftAsItWasKeepsItsValue) {
  const auto names = Names();
  const CutSceneRecord record = RecordOf(2, 120, 12, {{250, 901, 2}, {-7, -1, -3}});
  const EditForm cutScene = CutSceneForm(record, 7);
  EXPECT_EQ(cutScene.title, "Cut-scene 7");
  std::vector<std::string> texts;
  for (const FormField& field : cutScene.fields) texts.push_back(field.text);
  // Texts handed back untouched must give an equal record, actor entries included.
  EXPECT_EQ(RecordFromCutSceneForm(record, texts), record);
  texts[0] = "-9";
  // Outer blanks and an exponent are accepted: this becomes 1000 in values[3].
  texts[1] = " 1e3 ";
  CutSceneRecord changed = record;
  changed.frameCount = -9;
  changed.values[3] = 1000;
  EXPECT_EQ(RecordFromCutSceneForm(record, texts), changed);
  // One unreadable field refuses the whole record, although the -9 and 1000 before it are valid.
  texts[2] = "x";
  EXPECT_EQ(RecordFromCutSceneForm(record, texts), std::nullopt);

  const EditForm actor = ActorForm(record, 7, 0, 4, *names);
  EXPECT_EQ(actor.title, "Cut-scene 7, actor 1");
  ASSERT_EQ(actor.fields.size(), 3u);
  EXPECT_EQ(actor.fields[0].text, "Unknown slot 901");
  EXPECT_EQ(actor.fields[0].choices.back(), "Unknown slot 901");  // offered where its slot puts it
  std::vector<std::string> actorTexts{actor.fields[0].text, "5", actor.fields[2].text};
  // Only the mesh count was retyped, so slot 901 must be recovered from its "Unknown slot 901"
  // text and the frame offset must stay 250.
  CutSceneRecord meshes = record;
  meshes.actorEntries[0].meshCount = 5;
  EXPECT_EQ(RecordFromActorForm(record, 0, actorTexts, 4, *names), meshes);
  actorTexts[0] = "Loom (slot 3)";
  meshes.actorEntries[0].objectSlot = 3;
  EXPECT_EQ(RecordFromActorForm(record, 0, actorTexts, 4, *names), meshes);
  // Two slots carry this name, so no record is given. The check after it hands over one text where
  // the form has three fields, which is refused too.
  actorTexts[0] = "Loom";
  EXPECT_EQ(RecordFromActorForm(record, 0, actorTexts, 4, *names), std::nullopt);
  EXPECT_EQ(RecordFromActorForm(record, 0, {"None"}, 4, *names), std::nullopt);

  const EditForm unnamed = ActorForm(RecordOf(1, 0, 0, {{0, 7, 0}}), 1, 0, 4, *names);
  // The actor's own slot 7 joins the choices although it has no name, placed by its number between
  // slots 3 and 9.
  EXPECT_EQ(unnamed.fields[0].choices,
            (std::vector<std::string>{"None (slot -1)", "Loom (slot 3)", "(slot 7)",
                                      "Loom (slot 9)", "Rain Barrel (slot 12)"}));
}

}  // namespace
}  // namespace quindle::testing
