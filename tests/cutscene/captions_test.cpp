/*
 * Compares the captions of cut-scene rows and counters with their exact expected texts, through
 * tables of cases that include negative, zero and extreme numbers.
 */
#include "cutscene/captions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace quindle {
namespace {

// Only a count of exactly 0 gives "Empty": -3, 150 and INT16_MIN still name the cut-scene.
TEST(Captions, RowsNameTheCutSceneUnlessItHasNoActors) {
  struct Case {
    int number;
    std::int16_t actorCount;
    const char* row;
  };
  const Case cases[] = {
      {7, 3, "CutScene 7"},  {44, 99, "CutScene 44"}, {1, 0, "Empty"},
      {2, -3, "CutScene 2"}, {3, 150, "CutScene 3"},  {30, INT16_MIN, "CutScene 30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutSceneRowText(c.number, c.actorCount), c.row) << c.number << " " << c.actorCount;
  }
}

// A minus sign takes the place of the blank, so 3 gives " 3 items" but -2 gives "-2 items".
// INT32_MIN matters because it has no positive int32 counterpart to print after a sign.
TEST(Captions, NumbersGetABlankUnlessNegative) {
  struct Case {
    std::string caption;
    const char* expected;
  };
  const Case cases[] = {
      {NumItemsCaption(3), " 3 items"},
      {NumItemsCaption(0), " 0 items"},
      {NumItemsCaption(-2), "-2 items"},
      {NumFramesCaption(120), " 120 frames"},
      {NumFramesCaption(INT16_MIN), "-32768 frames"},
      {SoundTrackCaption(12), "SoundTrack 12"},
      {SoundTrackCaption(-1), "SoundTrack-1"},
      {SoundTrackCaption(INT32_MIN), "SoundTrack-2147483648"},
      {NumMeshesCaption(2), " 2"},
      {NumMeshesCaption(-4), "-4"},
      {FrameOffsetCaption(250), " FrameOffset 250"},
      {FrameOffsetCaption(-5), " FrameOffset-5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.caption, c.expected);
}

}  // namespace
}  // namespace quindle
