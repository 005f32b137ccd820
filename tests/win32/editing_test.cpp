// Editing in the window, driven with window messages and keys as a user edits: the context menus
// and the commands' keys, the edit forms, the questions and the save dialogs, scripted where a
// test is about the window and the system's own where it is about the dialogs. Every saved file
// is read again by the built cutseq.exe ("cutseq list --json") or byte for byte.

#include <string>
#include <vector>

#include "common/utf16_text.h"
#include "tests/win32/window_fixture.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"
#include "viewer/edit_commands.h"
#include "viewer/texts.h"
#include "win32/edit_form.h"
#include "win32/menus.h"

// The system's dialogs; after the headers above, as it includes <windows.h>.
#include "tests/win32/system_dialogs.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every key of the commands' table is one that the window's accelerators know.
TEST(CommandKeysTest, EveryKeyOfTheCommandsIsAKeyOfTheSystem) {
  for (const EditCommandEntry& entry : kEditCommands) {
    for (const std::string_view key : entry.keys) {
      if (!key.empty()) {
        EXPECT_TRUE(ParseCommandKey(key).has_value()) << key;
      }
    }
  }
  struct Case {
    std::string_view text;
    std::optional<CommandKey> key;
  };
  const std::vector<Case> cases{
      {"F2", CommandKey{VK_F2}},
      {"Ins", CommandKey{VK_INSERT}},
      {"Alt+Down", CommandKey{VK_DOWN, false, false, true}},
      {"Ctrl+Shift+Z", CommandKey{'Z', true, true, false}},
      {"Ctrl+Y", CommandKey{'Y', true, false, false}},
      {"Ctrl+", std::nullopt},
      {"Meta+S", std::nullopt},
      {"F0", std::nullopt},
      {"Ctrl+z", std::nullopt},
  };
  for (const Case& each : cases) EXPECT_EQ(ParseCommandKey(each.text), each.key) << each.text;
}

// The items of a popup menu: each one's text and whether it is enabled; a separator as "-".
struct MenuItem {
  std::wstring text;
  bool enabled = false;
  bool operator==(const MenuItem&) const = default;
};

std::vector<MenuItem> ItemsOf(HWND menuWindow) {
  auto* menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  std::vector<MenuItem> items;
  for (int i = 0; menu != nullptr && i < ::GetMenuItemCount(menu); ++i) {
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if ((state & MF_SEPARATOR) != 0) {
      items.push_back({L"-", false});
      continue;
    }
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    items.push_back({text, (state & (MF_GRAYED | MF_DISABLED)) == 0});
  }
  return items;
}

// What the tests read of a saved file's listing: each cut-scene's actors, as (frame offset,
// object slot, mesh count).
using Actors = std::vector<std::array<int, 3>>;
[[maybe_unused]] std::vector<Actors> ListedActors(const json& listing) {
  std::vector<Actors> records;
  for (const json& record : listing.at("records")) {
    Actors actors;
    for (const json& actor : record.at("actors")) {
      actors.push_back({actor.at("frameOffset").get<int>(), actor.at("objectSlot").get<int>(),
                        actor.at("meshCount").get<int>()});
    }
    records.push_back(actors);
  }
  return records;
}

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture.window->OfferEditing(); }

  HWND List(Control list) const { return fixture.control(list); }
  std::string Title() const { return WindowText(fixture.window->handle()); }
  void Press(WPARAM key) { PressKey(fixture, key); }
  // Selects cut-scene row, and actor row where given, and puts the focus on that list.
  void Select(int cutScene, std::optional<int> actor = std::nullopt) {
    SelectRow(List(Control::CutSceneList), cutScene);
    HWND focused = List(Control::CutSceneList);
    if (actor) {
      SelectRow(List(Control::Actors), *actor);
      focused = List(Control::Actors);
    }
    ::SetFocus(focused);
    fixture.Pump();
  }

  WindowFixture fixture;
};

// The actors' list offers its commands with their keys, enabled as they apply to the selected
// actor; the cut-scenes' list its own. The Menu key, Shift+F10 and the right button open them,
// the right button on the row under it, and a command's access key runs it.
TEST_F(EditingTest, TheContextMenusOfferTheCommandsWithTheirKeys) {
  fixture.OpenSampleTable(false);
  Select(0, 0);
  std::vector<MenuItem> actorMenu;
  DialogScript removing({[&](HWND menu) {
                          actorMenu = ItemsOf(menu);
                          PostKey(menu, 'M');
                        }},
                        kMenuClass);
  Press(VK_APPS);
  EXPECT_EQ(removing.Finish(), "");
  const std::vector<MenuItem> expected{{L"&Edit Actor...\tF2", true},
                                       {L"&Add Actor\tIns", true},
                                       {L"Re&move Actor\tDel", true},
                                       {L"Move Actor U&p\tAlt+Up", false},
                                       {L"Move Actor Do&wn\tAlt+Down", true},
                                       {L"-", false},
                                       {L"&Undo\tCtrl+Z", false},
                                       {L"&Redo\tCtrl+Shift+Z", false},
                                       {L"-", false},
                                       {L"&Save\tCtrl+S", false},
                                       {L"Sa&ve As...\tCtrl+Shift+S", true}};
  EXPECT_EQ(actorMenu, expected);
  EXPECT_EQ(Rows(List(Control::Actors)).size(), 2u);
  EXPECT_EQ(Title(), "*Cutseq editor");

  ::SetFocus(List(Control::CutSceneList));
  std::vector<MenuItem> cutSceneMenu;
  DialogScript looking({[&](HWND menu) {
                         cutSceneMenu = ItemsOf(menu);
                         PostKey(menu, VK_ESCAPE);
                       }},
                       kMenuClass);
  {
    const HeldKey shift(VK_SHIFT);
    Press(VK_F10);
  }
  EXPECT_EQ(looking.Finish(), "");
  const std::vector<MenuItem> cutSceneExpected{
      {L"&Edit Cut-Scene...\tF2", true}, {L"&Add Actor\tIns", true},          {L"-", false},
      {L"&Undo\tCtrl+Z", true},          {L"&Redo\tCtrl+Shift+Z", false},     {L"-", false},
      {L"&Save\tCtrl+S", true},          {L"Sa&ve As...\tCtrl+Shift+S", true}};
  EXPECT_EQ(cutSceneMenu, cutSceneExpected);

  // The right button on cut-scene 5's row selects it and opens its menu: Undo takes the removed
  // actor back into cut-scene 1, which shows again.
  HWND cutScenes = List(Control::CutSceneList);
  RECT row{};
  ::SendMessageW(cutScenes, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&row));
  const LPARAM point = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  DialogScript undoing({[&](HWND menu) {
                         EXPECT_EQ(::SendMessageW(cutScenes, LB_GETCURSEL, 0, 0), 4);
                         PostKey(menu, 'U');
                       }},
                       kMenuClass);
  ::PostMessageW(cutScenes, WM_RBUTTONDOWN, MK_RBUTTON, point);
  ::PostMessageW(cutScenes, WM_RBUTTONUP, 0, point);
  fixture.Pump();
  EXPECT_EQ(undoing.Finish(), "");
  EXPECT_EQ(SelectedRow(cutScenes), 0);
  EXPECT_EQ(Rows(List(Control::Actors)).size(), 3u);
  EXPECT_EQ(Title(), "Cutseq editor");
}

}  // namespace
}  // namespace quindle::testing
