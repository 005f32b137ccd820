/*
 * Builds captions by joining fixed words to NumberText, whose leading blank or minus sign
 * separates word and number; adding a space here would double it.
 */
#include "cutscene/captions.h"

#include "common/text.h"

namespace quindle {

std::string CutSceneRowText(int number, std::int16_t actorCount) {
  // Only 0 counts as empty; a negative actor count still gives a numbered row.
  return actorCount == 0 ? "Empty" : "CutScene" + NumberText(number);
}

std::string NumItemsCaption(std::int16_t actorCount) { return NumberText(actorCount) + " items"; }

std::string NumFramesCaption(std::int16_t frameCount) { return NumberText(frameCount) + " frames"; }

std::string SoundTrackCaption(std::int32_t soundTrack) {
  return "SoundTrack" + NumberText(soundTrack);
}

std::string NumMeshesCaption(std::int16_t meshCount) { return NumberText(meshCount); }

std::string FrameOffsetCaption(std::int32_t frameOffset) {
  return " FrameOffset" + NumberText(frameOffset);
}

}  // namespace quindle
