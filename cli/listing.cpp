/*
 * Turns a loaded table into the texts shown for each cut-scene and its actors, in record order,
 * with ActorRow choosing the name row of an actor.
 */
#include "cli/listing.h"

#include "cutscene/captions.h"

namespace quindle::cli {
namespace {

// Without names, slot -1 still gives kNoObjectRow, while slot 7 gives nullopt.
std::optional<std::string> ActorRow(const ObjectIdTables* names, GameVersion version,
                                    std::int16_t objectSlot) {
  if (names != nullptr) return ActorRowText(*names, version, objectSlot);
  // Slot -1 needs no name: its row is the same with or without the object-ID file.
  if (objectSlot == kNoObjectSlot) return kNoObjectRow;
  return std::nullopt;
}

}  // namespace

std::vector<CutSceneListing> ListCutScenes(const CutSceneTable& table, GameVersion version,
                                           const ObjectIdTables* names) {
  std::vector<CutSceneListing> listings;
  listings.reserve(static_cast<std::size_t>(table.recordCount));
  for (int number = 1; number <= table.recordCount; ++number) {
    // Records are numbered from 1. The listing keeps this record's address, not a copy, so the
    // table must outlive the result.
    const CutSceneRecord& record = table.record(number);
    CutSceneListing listing{number,
                            &record,
                            CutSceneRowText(number, record.actorCount),
                            NumItemsCaption(record.actorCount),
                            NumFramesCaption(record.frameCount),
                            SoundTrackCaption(record.soundTrack()),
                            {}};
    // The rows come from actorEntries, while the row text and item caption above are made from
    // actorCount.
    for (const ActorEntry& actor : record.actorEntries) {
      listing.actors.push_back(ActorListing{actor, ActorRow(names, version, actor.objectSlot),
                                            NumMeshesCaption(actor.meshCount),
                                            FrameOffsetCaption(actor.frameOffset)});
    }
    listings.push_back(std::move(listing));
  }
  return listings;
}

}  // namespace quindle::cli
