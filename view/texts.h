#pragma once

#include <string_view>

// The rows and captions that a selection makes, which the window and the command-line tool show
// alike (view/view.h). Single-byte texts (Windows-1252).
namespace quindle::texts {

// Rows and captions of a selection; numbers follow as NumberText gives them (" 7", "-7").
inline constexpr std::string_view kEmptyRow = "Empty";                // a cut-scene with no actors
inline constexpr std::string_view kCutSceneRow = "CutScene";          // "CutScene 7"
inline constexpr std::string_view kNoObjectRow = "None";              // an actor of object slot -1
inline constexpr std::string_view kUnknownSlotRow = "Unknown slot";   // "Unknown slot 900"
inline constexpr std::string_view kItemsUnit = " items";              // " 3 items"
inline constexpr std::string_view kFramesUnit = " frames";            // " 120 frames"
inline constexpr std::string_view kSoundTrackWord = "SoundTrack";     // "SoundTrack 12"
inline constexpr std::string_view kFrameOffsetWord = " FrameOffset";  // " FrameOffset 250"

}  // namespace quindle::texts
