/*
 * Checks the texts made for a cut-scene and its actors against tables built in memory. TableWith
 * files one record under a cut-scene number, and the tests ask CutSceneRow, ViewCutScene or
 * ViewActor for that number and compare strings. Object names come in by pointer, and the actor
 * test runs each case with them and with null.
 */
#include "view/view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "testsupport/table_builder.h"

namespace quindle {
namespace {

// A table whose cut-scene number is record, and every other one zero.
CutSceneTable TableWith(int number, const CutSceneRecord& record) {
  CutSceneTable table;
  table.recordCount = kPlainTableRecordCount;
  // Cut-scene numbers start at 1 and the array at 0: number 44 lands in records[43].
  table.records[number - 1] = record;
  return table;
}

TEST(CutSceneRow, RowsNameTheCutSceneUnlessItHasNoActors) {
  struct Case {
    int number;
    std::int16_t actorCount;
    const char* row;
  };
  // Only a count of exactly 0 gives "Empty"; -3 and 150 still name the cut-scene, so a check for
  // <= 0 would fail here.
  const Case cases[] = {
      {7, 3, "CutScene 7"},  {44, 99, "CutScene 44"}, {1, 0, "Empty"},
      {2, -3, "CutScene 2"}, {3, 150, "CutScene 3"},  {30, INT16_MIN, "CutScene 30"},
  };
  for (const Case& c : cases) {
    const CutSceneTable table = TableWith(c.number, testing::RecordOf(c.actorCount, 0, 0));
    EXPECT_EQ(CutSceneRow(table, c.number), c.row) << c.number << " " << c.actorCount;
    EXPECT_EQ(ViewCutScene(table, c.number, 5, nullptr).row, c.row);
  }
}

TEST(ViewCutScene, NumbersGetABlankUnlessNegative) {
  struct Case {
    CutSceneRecord record;
    const char* numItems;
    const char* numFrames;
    const char* soundTrack;
  };
  // The blank stands where a minus sign would: 12 gives "SoundTrack 12", -1 gives "SoundTrack-1".
  // The lowest 16-bit and 32-bit values must keep all their digits.
  const Case cases[] = {
      {testing::RecordOf(3, 120, 12), " 3 items", " 120 frames", "SoundTrack 12"},
      {testing::RecordOf(0, 0, 0), " 0 items", " 0 frames", "SoundTrack 0"},
      {testing::RecordOf(-2, INT16_MIN, -1), "-2 items", "-32768 frames", "SoundTrack-1"},
      {testing::RecordOf(150, 7, INT32_MIN), " 150 items", " 7 frames", "SoundTrack-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numItems);
    const CutSceneView view = ViewCutScene(TableWith(9, c.record), 9, 5, nullptr);
    EXPECT_EQ(view.number, 9);
    EXPECT_EQ(view.numItems, c.numItems);
    EXPECT_EQ(view.numFrames, c.numFrames);
    EXPECT_EQ(view.soundTrack, c.soundTrack);
    EXPECT_TRUE(view.actors.empty());
  }

  CutSceneRecord actors = testing::RecordOf(2, 1, 1);
  // An entry holds frame offset, object slot and mesh count in that order: 250 and 2 come back
  // below as frameOffset and numMeshes.
  actors.actorEntries = {{250, -1, 2}, {-5, -1, -4}};
  const CutSceneView view = ViewCutScene(TableWith(1, actors), 1, 5, nullptr);
  ASSERT_EQ(view.actors.size(), 2u);
  EXPECT_EQ(view.actors[0].entry, actors.actorEntries[0]);
  EXPECT_EQ(view.actors[0].numMeshes, " 2");
  EXPECT_EQ(view.actors[0].frameOffset, " FrameOffset 250");
  EXPECT_EQ(view.actors[1].numMeshes, "-4");
  EXPECT_EQ(view.actors[1].frameOffset, " FrameOffset-5");
}

TEST(ViewActor, SlotsGiveNamesNoneOrATextOfTheirOwn) {
  ObjectIdTables tables;
  // Names are indexed by version minus 1, then slot; slot 0 differs between versions to show which
  // was read.
  tables.objectNames[4 - 1][0] = "Four at 0";
  tables.objectNames[5 - 1][0] = "Five at 0";
  tables.objectNames[5 - 1][500] = "Five at 500";
  // Slot 500 is the last that can have a name. Beyond it, and below -1, the unknown text follows
  // the same blank-or-minus rule.
  const struct {
    int version;
    std::int16_t slot;
    std::string row;
  } cases[] = {
      {5, -1, "None"},
      {4, -1, "None"},
      {5, 0, "Five at 0"},
      {4, 0, "Four at 0"},
      {5, 500, "Five at 500"},
      {4, 500, ""},  // a slot the file does not name is an empty row
      {5, 1, ""},
      {5, 501, "Unknown slot 501"},
      {5, -2, "Unknown slot-2"},
      {4, 32767, "Unknown slot 32767"},
      {4, -32768, "Unknown slot-32768"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version << "/" << c.slot);
    CutSceneRecord record = testing::RecordOf(1, 0, 0);
    record.actorEntries = {{0, c.slot, 0}};
    const CutSceneTable table = TableWith(3, record);
    EXPECT_EQ(ViewActor(table, 3, 0, c.version, &tables).row, c.row);
    // Without names only slot -1 has a row.
    const std::optional<std::string> unnamed =
        c.slot == -1 ? std::optional<std::string>("None") : std::nullopt;
    EXPECT_EQ(ViewActor(table, 3, 0, c.version, nullptr).row, unnamed);
  }
}

}  // namespace
}  // namespace quindle
