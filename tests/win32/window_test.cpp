// The window driven with window messages as the system sends them for a user's clicks and keys,
// and read back from its controls: start-up, browsing, the keyboard, export and closing.

#include <string>
#include <vector>

#include "common/utf16_text.h"
#include "objectid/objectid.h"
#include "settings/settings_mod.h"
#include "tests/win32/window_fixture.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"
#include "testsupport/window_samples.h"

// Tooltips' messages; after <windows.h>.
#include <commctrl.h>

namespace quindle::testing {
namespace {

class Win32WindowTest : public ::testing::Test {
 protected:
  std::string Caption(Control control) const { return WindowText(fixture.control(control)); }
  HWND List(Control list) const { return fixture.control(list); }
  bool Shown(Control control) const { return ::IsWindowVisible(fixture.control(control)) != 0; }
  bool Enabled(Control control) const { return ::IsWindowEnabled(fixture.control(control)) != 0; }

  WindowFixture fixture;
};

std::vector<std::string> SampleRows(int count) {
  std::vector<std::string> rows;
  for (int number = 1; number <= count; ++number) {
    const bool listed =
        number == 1 || number == 3 || number == 4 || number == 5 || number == 30 || number == 44;
    rows.push_back(listed ? "CutScene " + std::to_string(number) : "Empty");
  }
  return rows;
}

TEST_F(Win32WindowTest, APlainTableListsItsCutScenesWithTheButtonHidden) {
  fixture.OpenSampleTable(false);
  EXPECT_EQ(Rows(List(Control::CutSceneList)), SampleRows(44));
  EXPECT_EQ(SelectedRow(List(Control::CutSceneList)), -1);
  EXPECT_FALSE(Shown(Control::SaveOrvane5));
  EXPECT_FALSE(Enabled(Control::SaveOrvane5));
  for (const Control shown : {Control::Frame1, Control::CutSceneList, Control::NumItems,
                              Control::Frame2, Control::Actors, Control::FrameOffset}) {
    EXPECT_TRUE(Shown(shown)) << LayoutOf(shown).name;
    EXPECT_TRUE(Enabled(shown)) << LayoutOf(shown).name;
  }
}

TEST_F(Win32WindowTest, APackageListsThirtyCutScenesWithTheButtonShown) {
  fixture.OpenSampleTable(true);
  EXPECT_EQ(Rows(List(Control::CutSceneList)), SampleRows(30));
  EXPECT_TRUE(Shown(Control::SaveOrvane5));
  EXPECT_TRUE(Enabled(Control::SaveOrvane5));
}

TEST_F(Win32WindowTest, DialogsBelongToTheWindowOnceItShows) {
  fixture.OpenSampleTable(true);
  ASSERT_EQ(fixture.dialog.shown().size(), 1u);
  EXPECT_EQ(fixture.dialog.shown()[0].owner, nullptr) << "the start-up's dialog";
  ASSERT_EQ(fixture.messages.messages().size(), 1u);
  EXPECT_EQ(fixture.messages.messages()[0].owner, nullptr) << "the header message";

  // An export into a folder fails with a message.
  fixture.dialog.Answer(fixture.data.path());
  ::SendMessageW(fixture.control(Control::SaveOrvane5), BM_CLICK, 0, 0);
  ASSERT_EQ(fixture.dialog.shown().size(), 2u);
  EXPECT_EQ(fixture.dialog.shown()[1].owner, fixture.window->handle());
  ASSERT_EQ(fixture.messages.messages().size(), 2u);
  EXPECT_EQ(fixture.messages.messages()[1].owner, fixture.window->handle());
}

TEST_F(Win32WindowTest, SelectingACutSceneShowsItAndListsItsActors) {
  fixture.OpenSampleTable(false);
  SelectRow(List(Control::CutSceneList), 0);
  EXPECT_EQ(Caption(Control::NumItems), " 3 items");
  EXPECT_EQ(Caption(Control::NumFrames), " 120 frames");
  EXPECT_EQ(Caption(Control::SoundTrack), "SoundTrack 12");
  EXPECT_EQ(Rows(List(Control::Actors)), (std::vector<std::string>{"Lara5", "None", "Last5"}));
  EXPECT_EQ(SelectedRow(List(Control::Actors)), -1);

  SelectRow(List(Control::Actors), 1);
  EXPECT_EQ(Caption(Control::NumMeshes), "-3");
  EXPECT_EQ(Caption(Control::FrameOffset), " FrameOffset-7");

  // Another cut-scene empties the actors and keeps the last actor's captions.
  SelectRow(List(Control::CutSceneList), 2);
  EXPECT_EQ(Caption(Control::NumItems), "-3 items");
  EXPECT_EQ(Caption(Control::SoundTrack), "SoundTrack-5");
  EXPECT_TRUE(Rows(List(Control::Actors)).empty());
  EXPECT_EQ(Caption(Control::NumMeshes), "-3");
}

TEST_F(Win32WindowTest, APackageNamesItsActorsFromVersionFour) {
  fixture.OpenSampleTable(true);
  SelectRow(List(Control::CutSceneList), 0);
  EXPECT_EQ(Rows(List(Control::Actors)), (std::vector<std::string>{"Lara4", "None", "Last4"}));
}

// The single-byte names become the characters they stand for in Windows-1252, and every actor
// has its row, also one of an empty name or of a slot that has none.
TEST_F(Win32WindowTest, RowsShowTheirNamesInTheirOwnCharacters) {
  fixture.OpenSampleTable(false);
  SelectRow(List(Control::CutSceneList), 4);
  HWND actors = List(Control::Actors);
  ASSERT_EQ(::SendMessageW(actors, LB_GETCOUNT, 0, 0), 3);
  wchar_t text[64] = {};
  ::SendMessageW(actors, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"Gu\u00e9rard5");
  EXPECT_EQ(Rows(actors), (std::vector<std::string>{"", "Unknown slot 900", "Gu\xe9rard5"}));
  SelectRow(actors, 0);
  EXPECT_EQ(Caption(Control::NumMeshes), " 1");
  EXPECT_EQ(Caption(Control::FrameOffset), " FrameOffset 10");
}

// A list's selection cannot be taken away: an emptied selection, as a Ctrl+click on the selected
// row gives in other lists, puts the row back, and the logic hears nothing.
TEST_F(Win32WindowTest, ASelectionIsNeverEmptied) {
  fixture.OpenSampleTable(false);
  SelectRow(List(Control::CutSceneList), 0);
  SelectRow(List(Control::Actors), 2);
  SelectRow(List(Control::CutSceneList), -1);
  EXPECT_EQ(SelectedRow(List(Control::CutSceneList)), 0);
  SelectRow(List(Control::Actors), -1);
  EXPECT_EQ(SelectedRow(List(Control::Actors)), 2);
  EXPECT_EQ(Caption(Control::FrameOffset), " FrameOffset 0");

  // A Ctrl+click on the selected row, with the mouse's own messages.
  HWND list = List(Control::CutSceneList);
  RECT row{};
  ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM(row.left + 4, row.top + 2);
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
  ::SendMessageW(list, WM_LBUTTONUP, MK_CONTROL, at);
  fixture.Pump();
  EXPECT_EQ(SelectedRow(list), 0);
  EXPECT_EQ(SelectedRow(List(Control::Actors)), 2) << "the actors were listed anew";

  // Ctrl+Space on the selected row of each list.
  for (const Control each : {Control::CutSceneList, Control::Actors}) {
    ::SetFocus(List(each));
    const HeldKey control(VK_CONTROL);
    PressKey(fixture, VK_SPACE);
    EXPECT_EQ(SelectedRow(List(each)), each == Control::CutSceneList ? 0 : 2)
        << LayoutOf(each).name;
  }
  EXPECT_EQ(Caption(Control::FrameOffset), " FrameOffset 0");
}

// Selecting the row that is selected already changes nothing: the actor list keeps its rows and
// its selection.
TEST_F(Win32WindowTest, SelectingTheSelectedRowAgainChangesNothing) {
  fixture.OpenSampleTable(false);
  SelectRow(List(Control::CutSceneList), 0);
  SelectRow(List(Control::Actors), 1);
  SelectRow(List(Control::CutSceneList), 0);
  EXPECT_EQ(SelectedRow(List(Control::Actors)), 1);
  EXPECT_EQ(Rows(List(Control::Actors)).size(), 3u);
}

struct FirstKey {
  const char* name;
  WPARAM key;
  bool last;  // End selects the last row, every other key the first
};

const FirstKey kFirstKeys[] = {
    {"Down", VK_DOWN, false},     {"Up", VK_UP, false},     {"Page Down", VK_NEXT, false},
    {"Page Up", VK_PRIOR, false}, {"Home", VK_HOME, false}, {"End", VK_END, true},
};

// In a list with no selected row, the first movement key selects the first row, or End the
// last, and the selection reaches the logic.
TEST_F(Win32WindowTest, TheFirstMovementKeySelectsTheFirstOrTheLastRow) {
  for (const FirstKey& first : kFirstKeys) {
    SCOPED_TRACE(first.name);
    WindowFixture window;
    window.OpenSampleTable(false);
    ASSERT_EQ(::GetFocus(), window.control(Control::CutSceneList));
    PressKey(window, first.key);
    EXPECT_EQ(SelectedRow(window.control(Control::CutSceneList)), first.last ? 43 : 0);
    EXPECT_EQ(WindowText(window.control(Control::NumItems)), first.last ? " 2 items" : " 3 items");

    // The actors' list, reached with Tab, does the same.
    PressKey(window, VK_TAB);
    ASSERT_EQ(::GetFocus(), window.control(Control::Actors));
    PressKey(window, first.key);
    EXPECT_EQ(SelectedRow(window.control(Control::Actors)), first.last ? 1 : 0);
    EXPECT_EQ(WindowText(window.control(Control::FrameOffset)),
              first.last ? " FrameOffset 441" : " FrameOffset 250");
  }
}

// Whether a list shows the dotted focus rectangle around a row on the screen: pixels along the
// row's top or bottom edge that differ from the row's own background, at its right end where no
// text is.
bool ShowsFocusRectangle(HWND list, int row) {
  ::RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW);
  RECT item{};
  if (::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
    return false;
  }
  const Picture picture = ScreenPicture(list);
  const int background = picture.at(item.right - 3, (item.top + item.bottom) / 2);
  for (const int y : {static_cast<int>(item.top), static_cast<int>(item.bottom) - 1}) {
    for (int x = static_cast<int>(item.left); x < item.right; ++x) {
      if (picture.at(x, y) != background) return true;
    }
  }
  return false;
}

// The row that the first key selects shows the focus rectangle while its list has the focus,
// and no longer once Tab moves on, as with a row that the list selected itself.
TEST_F(Win32WindowTest, TheFocusRectangleLeavesWithTheFocus) {
  for (const FirstKey& first : kFirstKeys) {
    SCOPED_TRACE(first.name);
    WindowFixture window;
    window.OpenSampleTable(false);
    HWND cutScenes = window.control(Control::CutSceneList);
    PressKey(window, first.key);
    const int row = SelectedRow(cutScenes);
    ASSERT_EQ(row, first.last ? 43 : 0);
    EXPECT_TRUE(ShowsFocusRectangle(cutScenes, row)) << "while the list has the focus";
    PressKey(window, VK_TAB);
    ASSERT_EQ(::GetFocus(), window.control(Control::Actors));
    EXPECT_FALSE(ShowsFocusRectangle(cutScenes, row)) << "after Tab";

    // And once the focus comes back with a second key, the rectangle does too.
    PressKey(window, VK_TAB);
    PressKey(window, VK_DOWN);
    EXPECT_EQ(SelectedRow(cutScenes), first.last ? 43 : 1);
  }
}

// The tooltip window that belongs to window, or none.
HWND TooltipOf(HWND window) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{window};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM data) -> BOOL {
        auto* looking = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        ::GetClassNameW(candidate, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASSW &&
            ::GetWindow(candidate, GW_OWNER) == looking->owner) {
          looking->found = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The text that the window gives the tooltip for a row of list, as the tooltip asks for it
// before it shows, once the mouse moved onto the row; empty shows none. Both messages go
// straight to the window, with no other message in between.
std::wstring TooltipTextFor(WindowFixture& fixture, HWND list, int row) {
  RECT place{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place));
  ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(place.left + 4, (place.top + place.bottom) / 2));
  NMTTDISPINFOW asked{};
  asked.hdr.hwndFrom = TooltipOf(fixture.window->handle());
  asked.hdr.idFrom = reinterpret_cast<UINT_PTR>(list);
  asked.hdr.code = TTN_GETDISPINFOW;
  ::SendMessageW(fixture.window->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&asked));
  return asked.lpszText != nullptr ? asked.lpszText : L"";
}

// The windows that tooltip shows its tips for.
std::vector<HWND> ToolWindowsOf(HWND tooltip) {
  std::vector<HWND> tools;
  const auto count = static_cast<UINT>(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  for (UINT index = 0; index < count; ++index) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    if (::SendMessageW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)) &&
        (tool.uFlags & TTF_IDISHWND) != 0) {
      tools.push_back(reinterpret_cast<HWND>(tool.uId));
    }
  }
  return tools;
}

// A name too long for the list shows cut short, and whole as the row's tooltip; a row that
// shows whole has none.
TEST_F(Win32WindowTest, ARowCutShortShowsItsWholeTextAsItsTooltip) {
  const std::string longName = "Beekeeper of the Northern Orchards, second of the three sisters";
  ObjectIdFileContent names;
  names.objectNames[5 - 1].resize(kObjectSlotCount);
  names.objectNames[5 - 1][0] = longName;
  const std::filesystem::path objectIds = fixture.data / kObjectIdFileName;
  WriteFileBytes(objectIds, ObjectIdFileBytes(names));
  ASSERT_EQ(StoreObjectIdFilePath(fixture.store, TextFromPath(objectIds)), 0);
  fixture.dialog.Answer(fixture.WriteData("cutseq.bin", SampleTable()));
  ASSERT_EQ(fixture.logic->Form_Load(), LoadOutcome::Shown);
  fixture.Pump();
  SelectRow(List(Control::CutSceneList), 0);
  HWND actors = List(Control::Actors);
  ASSERT_EQ(Rows(actors), (std::vector<std::string>{longName, "None", ""}));

  HWND tooltip = TooltipOf(fixture.window->handle());
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(ToolWindowsOf(tooltip), (std::vector<HWND>{List(Control::CutSceneList), actors}));
  EXPECT_EQ(TooltipTextFor(fixture, actors, 0), WideFromText(longName));
  EXPECT_EQ(TooltipTextFor(fixture, actors, 1), L"") << "a row that shows whole";
  EXPECT_EQ(TooltipTextFor(fixture, actors, 0), WideFromText(longName)) << "back on the row";
  EXPECT_EQ(TooltipTextFor(fixture, List(Control::CutSceneList), 0), L"");
}

TEST_F(Win32WindowTest, KeysMoveOnFromTheSelectedRow) {
  fixture.OpenSampleTable(false);
  PressKey(fixture, VK_DOWN);
  PressKey(fixture, VK_DOWN);
  EXPECT_EQ(SelectedRow(List(Control::CutSceneList)), 1);
  EXPECT_EQ(Caption(Control::NumItems), " 0 items");
  PressKey(fixture, VK_END);
  EXPECT_EQ(SelectedRow(List(Control::CutSceneList)), 43);
  PressKey(fixture, VK_HOME);
  EXPECT_EQ(SelectedRow(List(Control::CutSceneList)), 0);
  EXPECT_EQ(Caption(Control::NumItems), " 3 items");
}

TEST_F(Win32WindowTest, TabGoesFromTheCutScenesToTheActorsToTheButton) {
  fixture.OpenSampleTable(true);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::CutSceneList));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::Actors));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::SaveOrvane5));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::CutSceneList));
}

TEST_F(Win32WindowTest, ShiftTabGoesBackwards) {
  fixture.OpenSampleTable(true);
  const HeldKey shift(VK_SHIFT);
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::SaveOrvane5));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::Actors));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::CutSceneList));
}

TEST_F(Win32WindowTest, WithoutAPackageTabLeavesTheButtonOut) {
  fixture.OpenSampleTable(false);
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::Actors));
  PressKey(fixture, VK_TAB);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::CutSceneList));
}

// Enter and Space both press the focused button; a held Enter presses it once.
TEST_F(Win32WindowTest, EnterAndSpacePressTheFocusedButton) {
  fixture.OpenSampleTable(true);
  ::SetFocus(fixture.control(Control::SaveOrvane5));
  fixture.dialog.Cancel();
  PressKey(fixture, VK_RETURN);
  EXPECT_EQ(fixture.dialog.shown().size(), 2u) << "Enter";
  fixture.dialog.Cancel();
  PressKey(fixture, VK_SPACE);
  EXPECT_EQ(fixture.dialog.shown().size(), 3u) << "Space";

  constexpr LPARAM kHeld = LPARAM{1} << 30;
  ::PostMessageW(fixture.control(Control::SaveOrvane5), WM_KEYDOWN, VK_RETURN, 1 | kHeld);
  fixture.Pump();
  EXPECT_EQ(fixture.dialog.shown().size(), 3u) << "a repeat of a held Enter";
}

// Enter in a list presses nothing, not even where the window would take it for its default
// button.
TEST_F(Win32WindowTest, EnterInAListPressesNothing) {
  fixture.OpenSampleTable(true);
  PressKey(fixture, VK_RETURN);
  EXPECT_EQ(fixture.dialog.shown().size(), 1u);
}

TEST_F(Win32WindowTest, TheButtonSavesTheUnpackedTable) {
  fixture.OpenSampleTable(true);
  const std::filesystem::path exported = fixture.data / "exported";
  fixture.dialog.Answer(exported);
  ::SendMessageW(fixture.control(Control::SaveOrvane5), BM_CLICK, 0, 0);
  ASSERT_EQ(fixture.dialog.shown().size(), 2u);
  EXPECT_EQ(fixture.dialog.shown()[1].filter, "Orvane5 Cutscenes|cutseq.bin");
  EXPECT_TRUE(fixture.dialog.shown()[1].initialName.empty());
  const Bytes table = SampleTable();
  EXPECT_EQ(ReadFileBytes(exported), std::string(table.begin(), table.end()));
}

// The focus comes back to the control that had it when the window is activated again.
TEST_F(Win32WindowTest, TheFocusReturnsWithTheWindow) {
  fixture.OpenSampleTable(true);
  PressKey(fixture, VK_TAB);
  HWND window = fixture.window->handle();
  ::SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
  ::SetFocus(nullptr);
  ::SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  ::SetFocus(window);
  EXPECT_EQ(::GetFocus(), fixture.control(Control::Actors));
}

TEST_F(Win32WindowTest, ClosingTheWindowClosesTheTableAndEndsTheLoop) {
  fixture.OpenSampleTable(false);
  ASSERT_TRUE(fixture.logic->tableFileIsOpen());
  ::PostMessageW(fixture.window->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(fixture.window->RunMessageLoop(), 0);
  EXPECT_EQ(fixture.window->handle(), nullptr);
  EXPECT_FALSE(fixture.logic->tableFileIsOpen());
}

}  // namespace
}  // namespace quindle::testing
