// The rules of a list's selection, once for every front end: the first movement key of a list
// without a selection, a selection that the user never empties, and rows that the list does not
// have.

#include "viewer/list_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

namespace quindle::testing {
namespace {

TEST(ListSelection, TheFirstMovementKeySelectsTheFirstRowAndEndTheLast) {
  struct Case {
    ListKey key;
    const char* name;
    std::optional<int> row;  // of a list of 5 rows with none selected
  };
  const Case cases[] = {
      {ListKey::Up, "Up", 0},         {ListKey::Down, "Down", 0},
      {ListKey::PageUp, "PageUp", 0}, {ListKey::PageDown, "PageDown", 0},
      {ListKey::Home, "Home", 0},     {ListKey::End, "End", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListSelection fresh;
    fresh.List(5);
    EXPECT_EQ(fresh.RowForKey(c.key), c.row);
    EXPECT_EQ(fresh.selected(), std::nullopt) << "the key names the row; the click selects it";

    // With a row selected, or listed with one, the list moves by itself; with no rows, nothing.
    ListSelection selected = fresh;
    ASSERT_TRUE(selected.Select(2));
    EXPECT_EQ(selected.RowForKey(c.key), std::nullopt);
    ListSelection listedWithOne;
    listedWithOne.List(5, 3);
    EXPECT_EQ(listedWithOne.RowForKey(c.key), std::nullopt);
    ListSelection empty;
    empty.List(0);
    EXPECT_EQ(empty.RowForKey(c.key), std::nullopt);
    // Listed anew, the list has no selection again.
    selected.List(1);
    EXPECT_EQ(selected.RowForKey(c.key), std::optional<int>(0));
  }
}

TEST(ListSelection, TheUserNeverEmptiesASelectionAndARowOutsideTheListCountsAsNone) {
  ListSelection list;
  list.List(3);
  EXPECT_EQ(list.Deselect(), std::nullopt);  // nothing selected, nothing to show again
  ASSERT_TRUE(list.Select(1));
  EXPECT_EQ(list.Deselect(), std::optional<int>(1));
  EXPECT_EQ(list.selected(), std::optional<int>(1));
  EXPECT_TRUE(list.Select(1));  // selected again
  EXPECT_EQ(list.selected(), std::optional<int>(1));
  for (const std::optional<int> none : {std::optional<int>(), std::optional<int>(-1),
                                        std::optional<int>(3), std::optional<int>(100)}) {
    ASSERT_TRUE(list.Select(2));
    EXPECT_FALSE(list.Select(none));
    EXPECT_EQ(list.selected(), std::nullopt) << none.value_or(-2);
    EXPECT_EQ(list.RowForKey(ListKey::Down), std::optional<int>(0)) << none.value_or(-2);
  }
}

// The window's lists follow the rules: from a fresh list, a list of actors anew after each
// cut-scene, after an edit, which shows its rows with the edited actor selected, and after the
// user's attempts to take a selection away.
TEST(ListSelection, TheWindowsListsKeepTheirSelectionsByTheRules) {
  ViewerFixture fixture;
  fixture.logic.AllowEditing(fixture.frontEnd);
  fixture.AnswerWithSampleTable(false);
  ASSERT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
  Quindle_Frm& logic = fixture.logic;
  EXPECT_EQ(logic.CutSceneList_KeyDown(ListKey::End), std::optional<int>(43));
  EXPECT_EQ(logic.CutSceneList_KeyDown(ListKey::Down), std::optional<int>(0));
  EXPECT_EQ(logic.Actors_KeyDown(ListKey::Down), std::nullopt);  // no actors listed

  logic.CutSceneList_Click(0);
  EXPECT_EQ(logic.selectedRow(Control::CutSceneList), std::optional<int>(0));
  EXPECT_EQ(logic.CutSceneList_KeyDown(ListKey::Home), std::nullopt);
  EXPECT_EQ(logic.Actors_KeyDown(ListKey::End), std::optional<int>(2));
  logic.Actors_Click(2);
  EXPECT_EQ(logic.Actors_KeyDown(ListKey::Home), std::nullopt);
  logic.CutSceneList_Click(43);
  EXPECT_EQ(logic.selectedRow(Control::Actors), std::nullopt);
  EXPECT_EQ(logic.Actors_KeyDown(ListKey::PageUp), std::optional<int>(0));

  // An actor added after the selected one is selected, as the front end shows it.
  logic.Actors_Click(0);
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  logic.EditMenu_Click(EditCommand::AddActor);
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), std::optional<int>(1));
  EXPECT_EQ(logic.selectedRow(Control::Actors), std::optional<int>(1));

  // The user's attempts to take a selection away are shown selected again, and change nothing.
  logic.CutSceneList_Click(0);
  logic.Actors_Click(2);
  std::vector<std::string> calls = fixture.frontEnd.calls();
  logic.Actors_Deselect();
  logic.CutSceneList_Deselect();
  calls.insert(calls.end(), {"SelectRow Actors", "SelectRow CutSceneList"});
  EXPECT_EQ(fixture.frontEnd.calls(), calls);
  EXPECT_EQ(fixture.frontEnd.selected(Control::CutSceneList), std::optional<int>(0));
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), std::optional<int>(2));
  EXPECT_EQ(logic.selectedRow(Control::CutSceneList), std::optional<int>(0));
  EXPECT_EQ(logic.selectedRow(Control::Actors), std::optional<int>(2));
  EXPECT_TRUE(fixture.frontEnd.commandEnabled(EditCommand::MoveActorUp));
  // Emptied by the program, a selection is none; the attempt then has nothing to show again.
  logic.CutSceneList_Click(std::nullopt);
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::EditActor));
  calls = fixture.frontEnd.calls();
  logic.CutSceneList_Deselect();
  EXPECT_EQ(fixture.frontEnd.calls(), calls);
  EXPECT_EQ(logic.CutSceneList_KeyDown(ListKey::End), std::optional<int>(43));

  // Closed, the window's lists have no rows to select.
  fixture.frontEnd.AnswerClose(CloseAnswer::Discard);
  ASSERT_TRUE(logic.Form_QueryUnload());
  logic.Form_Unload();
  EXPECT_EQ(logic.CutSceneList_KeyDown(ListKey::Down), std::nullopt);
  EXPECT_EQ(logic.selectedRow(Control::CutSceneList), std::nullopt);
}

}  // namespace
}  // namespace quindle::testing
