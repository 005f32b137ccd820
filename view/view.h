#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "objectid/objectid.h"

// What the window's two lists and five labels show for a loaded table, for the window and the
// command-line tool alike, made from the texts of view/texts.h. Texts hold one character per
// byte.
namespace quindle {

struct ActorView {
  ActorEntry entry;
  // The actor list's row: "None" for slot -1, the name for slots 0..500 and a text of its own
  // for any other slot; none when no names were loaded and the slot is not -1.
  std::optional<std::string> row;
  std::string numMeshes;    // " 2"
  std::string frameOffset;  // " FrameOffset 250"
};

struct CutSceneView {
  int number = 0;
  std::string row;         // "CutScene 7", or "Empty" for an actor count of 0
  std::string numItems;    // " 3 items", "-2 items"
  std::string numFrames;   // " 120 frames"
  std::string soundTrack;  // "SoundTrack 12", "SoundTrack-1"
  std::vector<ActorView> actors;
};

// The actor list's row for an actor of objectSlot, named from names' column for version (see
// ActorView::row).
std::optional<std::string> ActorRow(std::int16_t objectSlot, GameVersion version,
                                    const ObjectIdTables* names);

// The row of cut-scene number (1..44) in the cut-scene list.
std::string CutSceneRow(const CutSceneTable& table, int number);
// The rows of every cut-scene of table, in order.
std::vector<std::string> CutSceneRows(const CutSceneTable& table);

// Actor entry index (from 0) of cut-scene number, named from names' column for version.
ActorView ViewActor(const CutSceneTable& table, int number, std::size_t index, GameVersion version,
                    const ObjectIdTables* names);

// Cut-scene number with its captions and all its actors.
CutSceneView ViewCutScene(const CutSceneTable& table, int number, GameVersion version,
                          const ObjectIdTables* names);

// Every cut-scene that the table read, cut-scene 1 first.
std::vector<CutSceneView> ViewCutScenes(const CutSceneTable& table, GameVersion version,
                                        const ObjectIdTables* names);

}  // namespace quindle
