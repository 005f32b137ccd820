/*
 * Turns a loaded table into the strings that a selection shows. ViewCutScenes calls ViewCutScene
 * for each record, which takes its row from CutSceneRow and its actors from ViewActor, which in
 * turn asks ActorRow for the name. Cut-scene numbers count from 1, actor indexes from 0.
 */
#include "view/view.h"

#include "common/text.h"
#include "view/texts.h"

namespace quindle {

std::optional<std::string> ActorRow(std::int16_t objectSlot, GameVersion version,
                                    const ObjectIdTables* names) {
  // Slot -1 needs no name: its row is the same with or without the object-ID file.
  if (objectSlot == kNoObjectSlot) return std::string(texts::kNoObjectRow);
  // Without names the row stays unset, while ViewActor still fills in the captions.
  if (names == nullptr) return std::nullopt;
  // Keeps the lookup to slots that the names cover: slot 900 falls through to "Unknown slot 900",
  // and slot -2 to "Unknown slot-2".
  if (objectSlot >= 0 && objectSlot < kObjectSlotCount) {
    return names->ObjectName(version, objectSlot);
  }
  // A row of its own, so that the rows stay in step with the actor entries.
  return std::string(texts::kUnknownSlotRow) + NumberText(objectSlot);
}

std::string CutSceneRow(const CutSceneTable& table, int number) {
  // Exactly 0 counts as empty; a count of -2 in record 7 still gives "CutScene 7".
  return table.record(number).actorCount == 0
             ? std::string(texts::kEmptyRow)
             : std::string(texts::kCutSceneRow) + NumberText(number);
}

std::vector<std::string> CutSceneRows(const CutSceneTable& table) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(table.recordCount));
  // Empty cut-scenes get a row too, so the row at index i is cut-scene i + 1.
  for (int number = 1; number <= table.recordCount; ++number) {
    rows.push_back(CutSceneRow(table, number));
  }
  return rows;
}

ActorView ViewActor(const CutSceneTable& table, int number, std::size_t index, GameVersion version,
                    const ObjectIdTables* names) {
  const ActorEntry& actor = table.record(number).actorEntries.at(index);
  return ActorView{actor, ActorRow(actor.objectSlot, version, names), NumberText(actor.meshCount),
                   std::string(texts::kFrameOffsetWord) + NumberText(actor.frameOffset)};
}

CutSceneView ViewCutScene(const CutSceneTable& table, int number, GameVersion version,
                          const ObjectIdTables* names) {
  const CutSceneRecord& record = table.record(number);
  CutSceneView view{number,
                    CutSceneRow(table, number),
                    NumberText(record.actorCount) + std::string(texts::kItemsUnit),
                    NumberText(record.frameCount) + std::string(texts::kFramesUnit),
                    std::string(texts::kSoundTrackWord) + NumberText(record.soundTrack()),
                    {}};
  view.actors.reserve(record.actorEntries.size());
  // Runs over the entries held, not up to actorCount, which can be negative and then shows as "-2
  // items".
  for (std::size_t index = 0; index < record.actorEntries.size(); ++index) {
    view.actors.push_back(ViewActor(table, number, index, version, names));
  }
  return view;
}

std::vector<CutSceneView> ViewCutScenes(const CutSceneTable& table, GameVersion version,
                                        const ObjectIdTables* names) {
  std::vector<CutSceneView> views;
  views.reserve(static_cast<std::size_t>(table.recordCount));
  for (int number = 1; number <= table.recordCount; ++number) {
    views.push_back(ViewCutScene(table, number, version, names));
  }
  return views;
}

}  // namespace quindle
