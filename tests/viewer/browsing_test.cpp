// Selections forwarded by a front end, and the captions and rows they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

namespace quindle::testing {
namespace {

using Rows = std::vector<std::string>;

class Browsing : public ::testing::Test {
 protected:
  void Open(bool package) {
    fixture_.AnswerWithSampleTable(package);
    ASSERT_EQ(fixture_.logic.Form_Load(), LoadOutcome::Shown);
  }
  const std::string& caption(Control control) const { return fixture_.frontEnd.caption(control); }
  const Rows& actors() const { return fixture_.frontEnd.rows(Control::Actors); }

  ViewerFixture fixture_;
};

TEST_F(Browsing, ACutSceneShowsItsCountsAndActors) {
  struct Case {
    int row;
    const char* items;
    const char* frames;
    const char* soundTrack;
    Rows actors;
  };
  const Case cases[] = {
      {0, " 3 items", " 120 frames", "SoundTrack 12", {"Lara5", "None", "Last5"}},
      {1, " 0 items", " 5 frames", "SoundTrack-1", {}},    // an "Empty" row
      {2, "-3 items", "-2 frames", "SoundTrack-5", {}},    // negative counts
      {3, " 150 items", " 9 frames", "SoundTrack 0", {}},  // a count of 150
      {4,
       " 3 items",
       " 64 frames",
       "SoundTrack 7",                            // an empty name, slot 900, and
       {"", "Unknown slot 900", "Gu\xe9rard5"}},  // a Windows-1252 name
      {29, " 1 items", " 30 frames", "SoundTrack 30", {"Gu\xe9rard5"}},
      {43, " 2 items", " 44 frames", "SoundTrack 44", {"Last5", "Lara5"}},  // the last row
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    fixture_.logic.CutSceneList_Click(c.row);
    EXPECT_EQ(caption(Control::NumItems), c.items);
    EXPECT_EQ(caption(Control::NumFrames), c.frames);
    EXPECT_EQ(caption(Control::SoundTrack), c.soundTrack);
    EXPECT_EQ(actors(), c.actors);
    // The actor captions wait for an actor.
    EXPECT_EQ(caption(Control::NumMeshes), "0 meshes");
    EXPECT_EQ(caption(Control::FrameOffset), "FrameOffset 0");
  }
}

TEST_F(Browsing, AnActorShowsItsMeshCountAndFrameOffset) {
  struct Case {
    int cutSceneRow;
    int actorRow;
    const char* meshes;
    const char* frameOffset;
  };
  const Case cases[] = {
      {0, 0, " 2", " FrameOffset 250"},   {0, 1, "-3", " FrameOffset-7"},   // no object, negatives
      {0, 2, " 0", " FrameOffset 0"},     {4, 0, " 1", " FrameOffset 10"},  // an empty name
      {4, 1, " 4", " FrameOffset 20"},    {4, 2, " 5", " FrameOffset 30"},  // after slot 900
      {43, 1, " 45", " FrameOffset 441"},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cutSceneRow) + "/" + std::to_string(c.actorRow));
    fixture_.logic.CutSceneList_Click(c.cutSceneRow);
    const std::string items = caption(Control::NumItems);
    fixture_.logic.Actors_Click(c.actorRow);
    EXPECT_EQ(caption(Control::NumMeshes), c.meshes);
    EXPECT_EQ(caption(Control::FrameOffset), c.frameOffset);
    EXPECT_EQ(caption(Control::NumItems), items);
  }
}

// The actor captions keep the last actor's values across a change of cut-scene, also to one
// with fewer actors than the selected row.
TEST_F(Browsing, ActorCaptionsStayUntilAnActorIsSelected) {
  Open(false);
  fixture_.logic.CutSceneList_Click(0);
  fixture_.logic.Actors_Click(2);
  fixture_.logic.Actors_Click(1);

  fixture_.logic.CutSceneList_Click(29);
  EXPECT_EQ(actors(), Rows{"Gu\xe9rard5"});
  EXPECT_EQ(caption(Control::NumMeshes), "-3");
  EXPECT_EQ(caption(Control::FrameOffset), " FrameOffset-7");
  EXPECT_EQ(caption(Control::NumItems), " 1 items");

  // Row 2 of the old list is no row of the new one.
  fixture_.logic.Actors_Click(2);
  EXPECT_EQ(caption(Control::NumMeshes), "-3");
  fixture_.logic.Actors_Click(0);
  EXPECT_EQ(caption(Control::NumMeshes), " 1");
  EXPECT_EQ(caption(Control::FrameOffset), " FrameOffset 300");
}

// A selection that became empty changes nothing, and an actor without a selected cut-scene
// gives nothing.
TEST_F(Browsing, AnEmptiedSelectionChangesNothing) {
  Open(false);
  fixture_.logic.CutSceneList_Click(0);
  fixture_.logic.Actors_Click(0);
  const std::vector<std::string> callsBefore = fixture_.frontEnd.calls();

  fixture_.logic.Actors_Click(std::nullopt);
  fixture_.logic.CutSceneList_Click(std::nullopt);
  fixture_.logic.Actors_Click(1);
  EXPECT_EQ(fixture_.frontEnd.calls(), callsBefore);
  EXPECT_EQ(caption(Control::NumItems), " 3 items");
  EXPECT_EQ(actors(), (Rows{"Lara5", "None", "Last5"}));
  EXPECT_EQ(caption(Control::NumMeshes), " 2");

  fixture_.logic.CutSceneList_Click(4);
  fixture_.logic.Actors_Click(1);
  EXPECT_EQ(caption(Control::NumMeshes), " 4");
}

// A row that no list has, which no front end should forward, is taken as no selection.
TEST_F(Browsing, RowsOutsideTheListsChangeNothing) {
  Open(true);  // 30 rows
  fixture_.logic.CutSceneList_Click(0);
  const std::vector<std::string> callsBefore = fixture_.frontEnd.calls();
  for (const int row : {-1, 3, 1000}) fixture_.logic.Actors_Click(row);
  for (const int row : {-1, 30, 43}) fixture_.logic.CutSceneList_Click(row);
  EXPECT_EQ(fixture_.frontEnd.calls(), callsBefore);
  fixture_.logic.Actors_Click(0);  // CutSceneList has no selected row now
  EXPECT_EQ(fixture_.frontEnd.calls(), callsBefore);
}

TEST_F(Browsing, PackageActorsAreNamedFromVersion4) {
  Open(true);
  EXPECT_EQ(fixture_.frontEnd.rows(Control::CutSceneList).size(), 30u);
  fixture_.logic.CutSceneList_Click(0);
  EXPECT_EQ(actors(), (Rows{"Lara4", "None", "Last4"}));
  fixture_.logic.CutSceneList_Click(29);
  EXPECT_EQ(caption(Control::NumItems), " 1 items");
  EXPECT_EQ(caption(Control::SoundTrack), "SoundTrack 30");
  EXPECT_EQ(actors(), Rows{"Guerard4"});
}

// Events that a front end forwards before the start-up showed the window, or after it failed,
// find no table and change nothing.
TEST(BrowsingWithoutATable, EventsChangeNothing) {
  for (const bool load : {false, true}) {
    ViewerFixture fixture;
    if (load) {
      fixture.UseSampleObjectIds();
      fixture.frontEnd.Cancel();
      ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Cancelled);
    }
    const std::vector<std::string> callsBefore = fixture.frontEnd.calls();
    fixture.logic.CutSceneList_Click(0);
    fixture.logic.Actors_Click(0);
    fixture.logic.SaveOrvane5_Click();
    fixture.logic.Form_Unload();
    EXPECT_EQ(fixture.frontEnd.calls(), callsBefore);
  }
}

}  // namespace
}  // namespace quindle::testing
