#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cutscene/cutseq_mod.h"
#include "cutscene/table.h"
#include "objectid/objectid.h"

// What the viewer's two lists and five labels show for each cut-scene and actor of a table.
namespace quindle::cli {

struct ActorListing {
  ActorEntry entry;
  // The actor list's row; empty when no object names were loaded and the slot is not -1.
  std::optional<std::string> row;
  std::string numMeshesCaption;
  std::string frameOffsetCaption;
};

struct CutSceneListing {
  int number = 0;
  const CutSceneRecord* record = nullptr;
  std::string row;
  std::string numItemsCaption;
  std::string numFramesCaption;
  std::string soundTrackCaption;
  std::vector<ActorListing> actors;
};

// One listing per read record, cut-scene 1 first. Actor rows come from names' column for
// version; without names only slot -1 has a row.
std::vector<CutSceneListing> ListCutScenes(const CutSceneTable& table, GameVersion version,
                                           const ObjectIdTables* names);

}  // namespace quindle::cli
