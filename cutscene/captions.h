#pragma once

#include <cstdint>
#include <string>

// The texts that the window's list rows and labels show for a table, shared by the window and
// the command-line tool so that both show the same.
namespace quindle {

// "CutScene 7", or "Empty" for a record whose actor count is 0.
std::string CutSceneRowText(int number, std::int16_t actorCount);

std::string NumItemsCaption(std::int16_t actorCount);      // " 3 items", "-2 items"
std::string NumFramesCaption(std::int16_t frameCount);     // " 120 frames"
std::string SoundTrackCaption(std::int32_t soundTrack);    // "SoundTrack 12", "SoundTrack-1"
std::string NumMeshesCaption(std::int16_t meshCount);      // " 2"
std::string FrameOffsetCaption(std::int32_t frameOffset);  // " FrameOffset 250"

// The captions before anything is selected.
inline constexpr const char* kInitialNumItemsCaption = "0 items";
inline constexpr const char* kInitialNumFramesCaption = "0 frames";
inline constexpr const char* kInitialSoundTrackCaption = "SoundTrack 0";
inline constexpr const char* kInitialNumMeshesCaption = "0 meshes";
inline constexpr const char* kInitialFrameOffsetCaption = "FrameOffset 0";

}  // namespace quindle
