// One rule decides whether an editing command applies: a command that the window shows disabled
// does nothing when a front end forwards it all the same, and one that it shows enabled acts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"

namespace quindle::testing {
namespace {

enum class History { None, Edited, Undone };

struct SelectionCase {
  const char* name;
  std::optional<int> cutScene;  // by number
  std::optional<int> actor;     // by row
  History history;
};

// Opens the sample table, makes the history, then selects.
void Prepare(ViewerFixture& window, const SelectionCase& c) {
  window.logic.AllowEditing(window.frontEnd);
  window.AnswerWithSampleTable(false);
  ASSERT_EQ(window.logic.Form_Load(), LoadOutcome::Shown);
  if (c.history != History::None) {
    window.logic.CutSceneList_Click(0);
    window.frontEnd.AnswerForm({{"FrameCount", "7"}});
    window.logic.EditMenu_Click(EditCommand::EditCutScene);
    if (c.history == History::Undone) window.logic.EditMenu_Click(EditCommand::Undo);
    // Listed anew, the lists start from no selection, as a fresh window's do.
    window.logic.CutSceneList_Click(std::nullopt);
  }
  if (c.cutScene) window.logic.CutSceneList_Click(*c.cutScene - 1);
  if (c.actor) window.logic.Actors_Click(*c.actor);
}

TEST(EditingController, ACommandActsExactlyWhereTheWindowShowsItEnabled) {
  const SelectionCase cases[] = {
      {"nothing selected", std::nullopt, std::nullopt, History::None},
      {"a cut-scene with actors", 1, std::nullopt, History::None},
      {"its first actor", 1, 0, History::None},
      {"its middle actor", 1, 1, History::None},
      {"its last actor", 1, 2, History::None},
      {"an Empty cut-scene", 2, std::nullopt, History::None},
      {"a cut-scene of one actor, selected", 30, 0, History::None},
      {"after an edit", 1, 1, History::Edited},
      {"after an edit undone", std::nullopt, std::nullopt, History::Undone},
  };
  for (const SelectionCase& c : cases) {
    int enabledCount = 0;
    for (const EditCommandEntry& entry : kEditCommands) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(entry.name));
      ViewerFixture window;
      Prepare(window, c);
      const bool enabled = window.frontEnd.commandEnabled(entry.command);
      enabledCount += enabled ? 1 : 0;
      // Whatever it asks is answered so that it changes nothing; an answer left unasked is none.
      window.frontEnd.AnswerForm([](const EditForm&) { return std::nullopt; });
      window.frontEnd.AnswerSharing(SharingAnswer::Cancel);
      window.frontEnd.CancelSave();
      const std::vector<std::string> before = window.frontEnd.calls();
      window.logic.EditMenu_Click(entry.command);
      EXPECT_EQ(window.frontEnd.calls() != before, enabled)
          << (enabled ? "enabled, it did nothing" : "disabled, it acted");
    }
    EXPECT_GT(enabledCount, 0) << c.name;  // Save As applies always
  }
}

}  // namespace
}  // namespace quindle::testing
