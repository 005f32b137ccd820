/*
 * Turns a cut-scene record or one of its actors into the text fields of an edit form, and the
 * typed texts back into a record. Two constant arrays tie a field's place in a form to the table
 * field behind it; that place is also the index that form.check takes and the order in which the
 * texts come back. The check and the way back share the parsers NumberOf and ObjectSlotFromText,
 * so both judge a text alike. A parser gives either a value or a one-line refusal ready to show.
 */
#include "viewer/edit_forms.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "cutscene/table_edit.h"
#include "cutscene/table_fields.h"
#include "view/view.h"
#include "viewer/texts.h"

namespace quindle {
namespace {

// A field of a form: its name, its caption, and the field of the table it shows.
struct FormFieldOf {
  std::string_view name;
  std::string_view caption;
  TableField field;
};
// The order is a contract: the form's fields, the index that check receives and the texts given to
// RecordFromCutSceneForm follow it. What the form calls SoundTrack is the table's Value3.
constexpr std::array<FormFieldOf, 6> kCutSceneFields{{
    {"FrameCount", texts::kFrameCountField, TableField::FrameCount},
    {"SoundTrack", texts::kSoundTrackField, TableField::Value3},
    {"Value0", texts::kValue0Field, TableField::Value0},
    {"Value1", texts::kValue1Field, TableField::Value1},
    {"Value2", texts::kValue2Field, TableField::Value2},
    {"Value4", texts::kValue4Field, TableField::Value4},
}};

constexpr std::array<FormFieldOf, 3> kActorFields{{
    {"Object", texts::kObjectField, TableField::ObjectSlot},
    {"MeshCount", texts::kMeshCountField, TableField::MeshCount},
    {"FrameOffset", texts::kFrameOffsetField, TableField::FrameOffset},
}};
// Must be the place of Object in kActorFields: ActorForm's check picks the name parser by this
// index, while the other code goes by TableField::ObjectSlot.
constexpr std::size_t kObjectFieldIndex = 0;

// Typed texts as refusals show them: at most this many characters, then "...".
constexpr std::size_t kShownCharacters = 32;

std::string_view Trimmed(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Shown(std::string_view text) {
  return text.size() <= kShownCharacters ? std::string(text)
                                         : std::string(text.substr(0, kShownCharacters)) + "...";
}

std::string Quoted(std::string_view text) { return '"' + Shown(text) + '"'; }

// The value of a typed number for field, or why it is refused.
Result<std::int64_t, std::string> NumberOf(TableField field, std::string_view text) {
  const std::string_view typed = Trimmed(text);
  auto value = FieldNumberFromText(field, typed);
  if (value) return value.value();
  // An empty text is told the range it needs, since quoting nothing would explain nothing.
  if (typed.empty()) return "a whole number in " + RangeText(RangeOf(field)) + " is needed";
  const bool noNumber = value.error() == NumberRefusal::NotANumber;
  return DescribeNumberRefusal(noNumber ? Quoted(typed) : Shown(typed), field, value.error());
}

// The slot of a number as the object field takes it, or why it is refused.
Result<std::int16_t, std::string> SlotOf(std::string_view number) {
  // The cast keeps the value as long as the field's range fits in 16 bits; a refusal passes
  // through transform unchanged.
  return NumberOf(TableField::ObjectSlot, number).transform([](std::int64_t slot) {
    return static_cast<std::int16_t>(slot);
  });
}

bool NamesSlot(std::int16_t slot) { return slot >= 0 && slot < kObjectSlotCount; }

std::string NumberAsTyped(std::int64_t value) { return std::to_string(value); }

}  // namespace

std::string ObjectChoiceText(std::int16_t slot, GameVersion version, const ObjectIdTables& names) {
  std::string row = ActorRow(slot, version, &names).value_or(std::string());
  // A slot outside the named range, such as 900, already carries its number in its row, so none is
  // added. The no-object slot is let through and gets its number like a named one.
  if (slot != kNoObjectSlot && !NamesSlot(slot)) return row;
  const std::string number =
      std::string(texts::kSlotBefore) + std::to_string(slot) + std::string(texts::kSlotAfter);
  return row.empty() ? number : row + " " + number;
}

std::vector<ObjectChoice> ObjectChoices(GameVersion version, const ObjectIdTables& names) {
  // Starting with slot -1 and going up from 0 keeps the list sorted by slot, which the binary
  // search in ActorForm relies on.
  std::vector<ObjectChoice> choices{
      {kNoObjectSlot, ObjectChoiceText(kNoObjectSlot, version, names)}};
  for (int slot = 0; slot < kObjectSlotCount; ++slot) {
    const auto each = static_cast<std::int16_t>(slot);
    if (!names.ObjectName(version, each).empty()) {
      choices.push_back({each, ObjectChoiceText(each, version, names)});
    }
  }
  return choices;
}

std::vector<std::string> ObjectChoicesMatching(const std::vector<std::string>& choices,
                                               std::string_view typed) {
  const std::string wanted = LowerCaseText(typed);
  std::vector<std::string> matching;
  for (const std::string& choice : choices) {
    if (LowerCaseText(choice).find(wanted) != std::string::npos) matching.push_back(choice);
  }
  return matching;
}

// Tries the readings in a fixed order: slot suffix, unknown-slot row, bare number, no-object row,
// name. The order matters: a text that reads as a number is judged as a slot and not looked up as
// a name.
Result<std::int16_t, std::string> ObjectSlotFromText(std::string_view text, GameVersion version,
                                                     const ObjectIdTables& names) {
  const std::string_view typed = Trimmed(text);
  // A choice's text, or any text that ends in a slot as the choices show it: "(slot 8)".
  if (typed.ends_with(texts::kSlotAfter)) {
    // The last opening counts, so a name may hold the same words itself. In "Beekeeper (slot 8)"
    // it is found at 10, the number starts at 16, and 18 - 1 - 16 leaves one character, "8".
    // Without an opening the text goes on to the later readings.
    const std::size_t open = typed.rfind(texts::kSlotBefore);
    if (open != std::string_view::npos) {
      const std::size_t start = open + texts::kSlotBefore.size();
      return SlotOf(typed.substr(start, typed.size() - texts::kSlotAfter.size() - start));
    }
  }
  // A slot outside 0..500 as the list shows it: "Unknown slot 900".
  if (typed.starts_with(texts::kUnknownSlotRow)) {
    return SlotOf(typed.substr(texts::kUnknownSlotRow.size()));
  }
  if (NumberFromText(typed)) return SlotOf(typed);

  // Must come before the name search: a slot without a name has an empty one and would match an
  // empty text.
  if (typed.empty()) return std::string("a name from the list or a slot number is needed");
  const std::string wanted = LowerCaseText(typed);
  if (wanted == LowerCaseText(texts::kNoObjectRow)) return kNoObjectSlot;
  // Matches are gathered to the end, not just up to the first, because several slots may share a
  // name; the refusal then lists them instead of picking one.
  std::vector<int> named;
  for (int slot = 0; slot < kObjectSlotCount; ++slot) {
    if (LowerCaseText(names.ObjectName(version, slot)) == wanted) named.push_back(slot);
  }
  if (named.size() == 1) return static_cast<std::int16_t>(named.front());
  if (named.empty()) {
    return "no object of game version " + std::to_string(version) + " is named " + Quoted(typed);
  }
  return Quoted(typed) + " names slots " + NumberList(named) + "; choose one from the list";
}

EditForm CutSceneForm(const CutSceneRecord& record, int number) {
  EditForm form;
  form.title = std::string(texts::kCutSceneFormTitle) + NumberText(number);
  for (const FormFieldOf& each : kCutSceneFields) {
    form.fields.push_back({std::string(each.name),
                           std::string(each.caption),
                           NumberAsTyped(FieldValue(record, each.field)),
                           {}});
  }
  // Captures nothing, so the form may outlive the record. For an index past the last field, at()
  // throws.
  form.check = [](std::size_t field, std::string_view text) -> std::optional<std::string> {
    auto value = NumberOf(kCutSceneFields.at(field).field, text);
    if (value) return std::nullopt;
    return value.error();
  };
  return form;
}

EditForm ActorForm(const CutSceneRecord& record, int number, std::size_t index, GameVersion version,
                   const ObjectIdTables& names) {
  const ActorEntry& actor = record.actorEntries.at(index);
  EditForm form;
  form.title = std::string(texts::kCutSceneFormTitle) + NumberText(number) +
               std::string(texts::kActorFormTitle) +
               NumberText(static_cast<std::int64_t>(index) + 1);
  for (const FormFieldOf& each : kActorFields) {
    FormField field{std::string(each.name),
                    std::string(each.caption),
                    NumberAsTyped(FieldValue(actor, each.field)),
                    {}};
    if (each.field == TableField::ObjectSlot) {
      // Replaces the plain number; RecordFromActorForm compares with this same text to see that
      // the field was left alone.
      field.text = ObjectChoiceText(actor.objectSlot, version, names);
      std::vector<ObjectChoice> choices = ObjectChoices(version, names);
      // A slot that none of them is, offered too, where its slot puts it.
      const auto place = std::lower_bound(
          choices.begin(), choices.end(), actor.objectSlot,
          [](const ObjectChoice& choice, std::int16_t slot) { return choice.slot < slot; });
      // The end is tested first, as it cannot be dereferenced. Slot 900 finds the end and is
      // appended; a slot already offered is not added twice.
      if (place == choices.end() || place->slot != actor.objectSlot) {
        choices.insert(place, {actor.objectSlot, field.text});
      }
      for (ObjectChoice& choice : choices) field.choices.push_back(std::move(choice.text));
    }
    form.fields.push_back(std::move(field));
  }
  // names is held by reference, so the tables must live as long as the form's check is used.
  form.check = [version, &names](std::size_t field,
                                 std::string_view text) -> std::optional<std::string> {
    if (field == kObjectFieldIndex) {
      auto slot = ObjectSlotFromText(text, version, names);
      if (slot) return std::nullopt;
      return slot.error();
    }
    auto value = NumberOf(kActorFields.at(field).field, text);
    if (value) return std::nullopt;
    return value.error();
  };
  return form;
}

std::optional<CutSceneRecord> RecordFromCutSceneForm(const CutSceneRecord& record,
                                                     const std::vector<std::string>& texts) {
  if (texts.size() != kCutSceneFields.size()) return std::nullopt;
  CutSceneRecord edited = record;
  for (std::size_t i = 0; i < kCutSceneFields.size(); ++i) {
    const TableField field = kCutSceneFields[i].field;
    // Compared with what the form showed before any parsing, so an untouched value outside the
    // field's range is kept rather than refused.
    if (texts[i] == NumberAsTyped(FieldValue(record, field))) continue;
    auto value = NumberOf(field, texts[i]);
    if (!value) return std::nullopt;
    edited = WithRecordField(std::move(edited), field, value.value());
  }
  return edited;
}

std::optional<CutSceneRecord> RecordFromActorForm(const CutSceneRecord& record, std::size_t index,
                                                  const std::vector<std::string>& texts,
                                                  GameVersion version,
                                                  const ObjectIdTables& names) {
  if (texts.size() != kActorFields.size()) return std::nullopt;
  const ActorEntry& actor = record.actorEntries.at(index);
  CutSceneRecord edited = record;
  for (std::size_t i = 0; i < kActorFields.size(); ++i) {
    const TableField field = kActorFields[i].field;
    std::int64_t value = 0;
    if (field == TableField::ObjectSlot) {
      // An untouched slot is skipped without a lookup or a range check, so an unknown one survives
      // an edit of, say, the mesh count.
      if (texts[i] == ObjectChoiceText(actor.objectSlot, version, names)) continue;
      auto slot = ObjectSlotFromText(texts[i], version, names);
      if (!slot) return std::nullopt;
      value = slot.value();
    } else {
      if (texts[i] == NumberAsTyped(FieldValue(actor, field))) continue;
      auto number = NumberOf(field, texts[i]);
      if (!number) return std::nullopt;
      value = number.value();
    }
    edited = WithActorField(std::move(edited), index, field, value);
  }
  return edited;
}

}  // namespace quindle
