#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "objectid/objectid.h"
#include "viewer/editing_front_end.h"

// The window's two edit forms, a cut-scene's and an actor's: their fields with the values they
// start with, the checks of what is typed (the same ranges as "cutseq build"), and the record
// that accepted texts give.
namespace quindle {

// An object that the object field offers: its slot and how it shows.
struct ObjectChoice {
  std::int16_t slot = 0;
  std::string text;  // "Beekeeper (slot 8)"

  bool operator==(const ObjectChoice&) const = default;
};

// How the object field shows slot (texts::kSlotBefore).
std::string ObjectChoiceText(std::int16_t slot, GameVersion version, const ObjectIdTables& names);

// What the object field offers: "None" (slot -1), then every slot of 0..500 that names an object
// in version's column, in slot order.
std::vector<ObjectChoice> ObjectChoices(GameVersion version, const ObjectIdTables& names);

// The choices that typed finds, in their order, as the object field offers them while one types:
// those whose text holds typed anywhere, in any letter case within Windows-1252, so that any part
// of a name, a slot number or "(slot 8)" finds a choice; every choice for an empty text.
std::vector<std::string> ObjectChoicesMatching(const std::vector<std::string>& choices,
                                               std::string_view typed);

// The slot that text names: a choice's text, a name of version's column in any letter case
// (where one slot alone has it), or a slot number of the field's range. Refused in one line.
Result<std::int16_t, std::string> ObjectSlotFromText(std::string_view text, GameVersion version,
                                                     const ObjectIdTables& names);

// The form of cut-scene number's record: its frame count, sound track and other four values.
EditForm CutSceneForm(const CutSceneRecord& record, int number);

// The form of actor index of cut-scene number's record: its object, mesh count and frame offset.
EditForm ActorForm(const CutSceneRecord& record, int number, std::size_t index, GameVersion version,
                   const ObjectIdTables& names);

// The record that a form's accepted texts give, from the record the form was made of; nothing
// where a text is refused (form.check tells why). A field left as it started keeps the value it
// showed, so that a slot shown as the list shows it stays as it was.
std::optional<CutSceneRecord> RecordFromCutSceneForm(const CutSceneRecord& record,
                                                     const std::vector<std::string>& texts);
std::optional<CutSceneRecord> RecordFromActorForm(const CutSceneRecord& record, std::size_t index,
                                                  const std::vector<std::string>& texts,
                                                  GameVersion version, const ObjectIdTables& names);

}  // namespace quindle
