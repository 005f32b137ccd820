// Editing in the window, driven with window messages and keys as a user edits: the context menus
// and the commands' keys, the edit forms, the questions and the save dialogs, scripted where a
// test is about the window and the system's own where it is about the dialogs. Every saved file
// is read again by the built cutseq.exe ("cutseq list --json") or byte for byte.

#include <array>
#include <string>
#include <thread>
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
std::vector<Actors> ListedActors(const json& listing) {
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

// A listing without the views of its records and actors, which name the objects as cutseq
// finds them: what the bytes say.
json Values(json listing) {
  for (json& record : listing.at("records")) {
    record.erase("view");
    for (json& actor : record.at("actors")) actor.erase("view");
  }
  return listing;
}

// A table whose cut-scene 2 reads cut-scene 1's record, which has no actor; cut-scene 3 has one,
// and the others read its record.
Bytes SharedRecordTable() {
  TableBuilder table;
  table.SetHeader("SHARED01");
  table.AppendRecord(3, RecordOf(1, 30, 3, {{5, 1, 1}}));
  // Last, so that it grows in its place.
  table.AppendRecord(1, RecordOf(0, 10, 1, {}));
  table.SetEntry(2, table.RecordOffset(1));
  // The others read cut-scene 3's record, which the edits leave alone.
  for (int number = 4; number <= kTableEntryCount; ++number) {
    table.SetEntry(number, table.RecordOffset(3));
  }
  return table.bytes();
}

// A table whose cut-scene 1, of three actors, is its last record, so that it grows in its place;
// the others read cut-scene 2's record, of none.
Bytes LastRecordTable() {
  TableBuilder table;
  table.SetHeader("LAST0001");
  table.AppendRecord(2, RecordOf(0, 5, 1, {}));
  for (int number = 3; number <= kTableEntryCount; ++number) {
    table.SetEntry(number, table.RecordOffset(2));
  }
  table.AppendRecord(1, RecordOf(3, 120, 12, {{250, 0, 2}, {-7, -1, -3}, {0, 500, 0}}));
  return table.bytes();
}

// The control of the edit form that has the focus, as the form's own thread sees it, or its
// field number index where that is a combo box, whose focus is in its edit box.
HWND Field(HWND form, std::size_t index) { return ::GetDlgItem(form, FormFieldId(index)); }

bool FocusIsIn(HWND form, std::size_t index) {
  HWND focus = FocusOf(form);
  return focus != nullptr && (focus == Field(form, index) || ::IsChild(Field(form, index), focus));
}

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture.window->OfferEditing(); }

  HWND List(Control list) const { return fixture.control(list); }
  std::string Title() const { return WindowText(fixture.window->handle()); }
  void Press(WPARAM key) { PressKey(fixture, key); }
  void PressWithControl(WPARAM key) {
    const HeldKey control(VK_CONTROL);
    Press(key);
  }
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

// The keys run the commands where they work, each on the list that has the focus, and do nothing
// where a command does not apply; a double click on a row edits it.
TEST_F(EditingTest, TheKeysRunTheCommandsWhereTheyWork) {
  fixture.UseSampleObjectIds();
  const fs::path table = fixture.WriteData("cutseq.bin", LastRecordTable());
  fixture.dialog.Answer(table);
  ASSERT_EQ(fixture.logic->Form_Load(), LoadOutcome::Shown);
  const json before = Values(CutseqListJson(table));
  HWND actors = List(Control::Actors);
  Select(0, 0);
  const std::vector<std::string> opened = Rows(actors);
  ASSERT_EQ(opened.size(), 3u);

  {
    const HeldKey alt(VK_MENU);
    Press(VK_UP);  // the first actor stays first
    EXPECT_EQ(Rows(actors), opened);
    Press(VK_DOWN);
  }
  EXPECT_EQ(Rows(actors), (std::vector<std::string>{opened[1], opened[0], opened[2]}));
  EXPECT_EQ(SelectedRow(actors), 1);
  EXPECT_EQ(Title(), "*Cutseq editor");
  Press(VK_INSERT);  // after the selected actor
  EXPECT_EQ(Rows(actors).size(), 4u);
  EXPECT_EQ(SelectedRow(actors), 2);
  Press(VK_DELETE);
  EXPECT_EQ(Rows(actors).size(), 3u);
  PressWithControl('Z');
  EXPECT_EQ(Rows(actors).size(), 4u);
  PressWithControl('Y');
  EXPECT_EQ(Rows(actors).size(), 3u);
  PressWithControl('Z');
  {
    const HeldKey shift(VK_SHIFT);
    PressWithControl('Z');
  }
  EXPECT_EQ(Rows(actors).size(), 3u);

  // Delete works in the actors' list alone; Insert anywhere, here after the last actor.
  ::SetFocus(List(Control::CutSceneList));
  Press(VK_DELETE);
  EXPECT_EQ(Rows(actors).size(), 3u);
  Press(VK_INSERT);
  EXPECT_EQ(Rows(actors).size(), 4u);

  // F2 edits the cut-scene in its list and the actor in theirs; so does a double click.
  std::vector<std::wstring> titles;
  const auto cancel = [&](HWND form) {
    titles.push_back(TextOf(form));
    PostKey(FocusOf(form), VK_ESCAPE);
  };
  DialogScript forms({cancel, cancel, cancel});
  Press(VK_F2);
  ::SetFocus(actors);
  Press(VK_F2);
  RECT row{};
  ::SendMessageW(actors, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const LPARAM point = MAKELPARAM(row.left + 2, (row.top + row.bottom) / 2);
  ::PostMessageW(actors, WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(actors, WM_LBUTTONUP, 0, point);
  ::PostMessageW(actors, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  ::PostMessageW(actors, WM_LBUTTONUP, 0, point);
  fixture.Pump();
  EXPECT_EQ(forms.Finish(), "");
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Cut-scene 1", L"Cut-scene 1, actor 4",
                                               L"Cut-scene 1, actor 1"}));

  // Below the last row, a double click edits nothing.
  RECT client{};
  ::GetClientRect(actors, &client);
  const LPARAM below = MAKELPARAM(row.left + 2, client.bottom - 2);
  ASSERT_GT(client.bottom - 2, 4 * (row.bottom - row.top));
  DialogScript none({cancel}, kDialogClass, std::chrono::milliseconds(1000));
  ::PostMessageW(actors, WM_LBUTTONDOWN, MK_LBUTTON, below);
  ::PostMessageW(actors, WM_LBUTTONUP, 0, below);
  ::PostMessageW(actors, WM_LBUTTONDBLCLK, MK_LBUTTON, below);
  ::PostMessageW(actors, WM_LBUTTONUP, 0, below);
  fixture.Pump();
  EXPECT_EQ(none.Finish(), "dialog 1 did not show");

  // Saved with Ctrl+S: the first two actors change places and a new one ends the list.
  PressWithControl('S');
  EXPECT_EQ(Title(), "Cutseq editor");
  json expected = before;
  json& first = expected["records"][0];
  std::swap(first["actors"][0], first["actors"][1]);
  first["actors"].push_back({{"frameOffset", 0}, {"objectSlot", -1}, {"meshCount", 1}});
  first["actorCount"] = 4;
  const json after = Values(CutseqListJson(table));
  EXPECT_EQ(after["records"], expected["records"]);
}

// The form's fields each come after their label, which a screen reader names them by; Tab moves
// through the fields and then OK and Cancel, and round again; a label's access key moves to its
// field.
TEST_F(EditingTest, TheFormsKeysMoveThroughItsFieldsAndButtons) {
  fixture.OpenSampleTable(false);
  Select(0);
  std::vector<std::wstring> labels;
  std::vector<std::string> visited;
  DialogScript form({[&](HWND dialog) {
    ASSERT_TRUE(WaitUntil([&] { return FocusIsIn(dialog, 0); }));
    for (std::size_t i = 0; i < 6; ++i) {
      HWND label = ::GetDlgItem(dialog, FormLabelId(i));
      labels.push_back(TextOf(label));
      EXPECT_EQ(::GetWindow(Field(dialog, i), GW_HWNDPREV), label);
    }
    const auto focused = [&] {
      for (std::size_t i = 0; i < 6; ++i) {
        if (FocusIsIn(dialog, i)) return "field " + std::to_string(i);
      }
      if (FocusOf(dialog) == ::GetDlgItem(dialog, IDOK)) return std::string("OK");
      if (FocusOf(dialog) == ::GetDlgItem(dialog, IDCANCEL)) return std::string("Cancel");
      return std::string("elsewhere");
    };
    for (int press = 0; press < 8; ++press) {
      const std::string before = focused();
      PostKey(FocusOf(dialog), VK_TAB);
      WaitUntil([&] { return focused() != before; }, std::chrono::milliseconds(2000));
      visited.push_back(focused());
    }
    // Alt+S, the access key of "&Sound track".
    ::PostMessageW(FocusOf(dialog), WM_SYSCHAR, 's', 1 | (LPARAM{1} << 29));
    WaitUntil([&] { return FocusIsIn(dialog, 1); }, std::chrono::milliseconds(2000));
    visited.push_back(focused());
    PostKey(FocusOf(dialog), VK_ESCAPE);
  }});
  Press(VK_F2);
  EXPECT_EQ(form.Finish(), "");
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"&Frame count", L"&Sound track", L"values[&0]",
                                               L"values[&1]", L"values[&2]", L"values[&4]"}));
  EXPECT_EQ(visited, (std::vector<std::string>{"field 1", "field 2", "field 3", "field 4",
                                               "field 5", "OK", "Cancel", "field 0", "field 1"}));
  EXPECT_FALSE(fixture.logic->hasUnsavedChanges());
}

// Every edit undone and saved gives the bytes that were opened, after a save of the edits.
TEST_F(EditingTest, EverythingUndoneAndSavedGivesTheOpenedBytes) {
  fixture.OpenSampleTable(false);
  const fs::path table = fixture.data / "cutseq.bin";
  const std::string opened = ReadFileBytes(table);
  Select(4, 1);
  Press(VK_DELETE);
  Press(VK_INSERT);
  {
    const HeldKey alt(VK_MENU);
    Press(VK_UP);
  }
  Select(0, 2);
  Press(VK_DELETE);
  PressWithControl('S');
  ASSERT_NE(ReadFileBytes(table), opened);
  const std::vector<Actors> saved = ListedActors(CutseqListJson(table));
  EXPECT_EQ(saved[0].size(), 2u);
  EXPECT_EQ(saved[4].size(), 3u);

  for (int undo = 0; undo < 4; ++undo) PressWithControl('Z');
  EXPECT_FALSE(fixture.window->commandEnabled(EditCommand::Undo));
  EXPECT_EQ(Title(), "*Cutseq editor");
  PressWithControl('S');
  EXPECT_EQ(Title(), "Cutseq editor");
  EXPECT_EQ(ReadFileBytes(table), opened);
}

// An edit of a record that another cut-scene reads asks how, with the question's three buttons,
// and does what the answer says.
TEST_F(EditingTest, TheSharingQuestionIsAnsweredWithItsButtons) {
  struct Case {
    const char* answer;
    std::size_t firstActors;
    std::size_t secondActors;
  };
  for (const Case& each :
       {Case{"Change &Together", 1, 1}, Case{"&Own Copy", 1, 0}, Case{"Cancel", 0, 0}}) {
    SCOPED_TRACE(each.answer);
    WindowFixture shared;
    shared.window->OfferEditing();
    shared.UseSampleObjectIds();
    const fs::path table = shared.WriteData("cutseq.bin", SharedRecordTable());
    shared.dialog.Answer(table);
    ASSERT_EQ(shared.logic->Form_Load(), LoadOutcome::Shown);
    SelectRow(shared.control(Control::CutSceneList), 0);
    ::SetFocus(shared.control(Control::CutSceneList));
    shared.messages.Press(each.answer);
    PressKey(shared, VK_INSERT);
    const ScriptedMessages::Message& asked = shared.messages.messages().back();
    EXPECT_EQ(asked.text,
              "Cut-scene 1's record shares the bytes that this change touches with cut-scene 2."
              "\n\nChange them together, or give cut-scene 1 a copy of its own after everything "
              "else?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Change &Together", "&Own Copy", "Cancel"}));
    EXPECT_EQ(asked.owner, shared.window->handle());
    {
      const HeldKey control(VK_CONTROL);
      PressKey(shared, 'S');
    }
    const std::vector<Actors> listed = ListedActors(CutseqListJson(table));
    EXPECT_EQ(listed[0].size(), each.firstActors);
    EXPECT_EQ(listed[1].size(), each.secondActors);
    EXPECT_EQ(listed[2], (Actors{{5, 1, 1}}));
  }
}

// Closing with changes not saved asks: Go Back keeps the window, Save saves and closes.
TEST_F(EditingTest, TheCloseQuestionGoesBackOrSaves) {
  fixture.OpenSampleTable(false);
  const fs::path table = fixture.data / "cutseq.bin";
  Select(0, 0);
  Press(VK_DELETE);
  fixture.messages.Press("&Go Back");
  ::SendMessageW(fixture.window->handle(), WM_CLOSE, 0, 0);
  ASSERT_NE(fixture.window->handle(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(fixture.window->handle()));
  const ScriptedMessages::Message& asked = fixture.messages.messages().back();
  EXPECT_EQ(asked.text.substr(0, asked.text.find('\n')),
            "Save the changes to cutseq.bin before closing?");
  EXPECT_EQ(asked.buttons, (std::vector<std::string>{"&Save", "&Discard", "&Go Back"}));
  EXPECT_EQ(ListedActors(CutseqListJson(table))[0].size(), 3u);

  fixture.messages.Press("&Save");
  ::SendMessageW(fixture.window->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(fixture.window->handle(), nullptr);
  EXPECT_EQ(ListedActors(CutseqListJson(table))[0].size(), 2u);
}

// Save As offers the kind of the file being edited first, starting at its name, and saves a
// table or a package by the name's ending.
TEST_F(EditingTest, SaveAsWritesATableOrAPackageByTheName) {
  fixture.OpenSampleTable(true);
  const fs::path package = fixture.data / "cutseq.pak";
  Select(0, 0);
  Press(VK_DELETE);
  const fs::path table = fixture.data / "saved.bin";
  const fs::path copy = fixture.data / "copy.pak";
  fixture.dialog.Answer(table);
  fixture.dialog.Answer(copy);
  {
    const HeldKey shift(VK_SHIFT);
    PressWithControl('S');
    PressWithControl('S');
  }
  ASSERT_EQ(fixture.dialog.shown().size(), 3u);
  const ScriptedFileDialog::Shown& asked = fixture.dialog.shown()[1];
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.filter, texts::kSavePackageFilter);
  EXPECT_EQ(asked.initialName, package);
  EXPECT_EQ(asked.owner, fixture.window->handle());
  // The table saved is the file being edited from then on.
  EXPECT_EQ(fixture.dialog.shown()[2].filter, texts::kSaveTableFilter);
  EXPECT_EQ(fixture.dialog.shown()[2].initialName, table);

  const json savedTable = CutseqListJson(table);
  EXPECT_EQ(savedTable["kind"], "table");
  const json savedPackage = CutseqListJson(copy);
  EXPECT_EQ(savedPackage["kind"], "package");
  // The package holds the first 30 cut-scenes of the table.
  ASSERT_EQ(savedPackage["records"].size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(savedPackage["records"][i], savedTable["records"][i]);
  }
  EXPECT_EQ(ListedActors(savedPackage)[0].size(), 2u);
  EXPECT_EQ(ListedActors(CutseqListJson(package))[0].size(), 3u);
}

// The window with the system's own dialogs and its own forms, answered as a user answers them:
// a thread finds each dialog when it shows, reads it, and sends it keys.
class EditingWithTheSystemsDialogsTest : public ::testing::Test {
 protected:
  // Opens the sample table, plain or packed, answering its header's message box with Enter.
  void Open(bool package) {
    fixture.window->OfferEditing();
    fixture.AnswerWithSampleTable(package);
    file = fixture.data / (package ? "cutseq.pak" : "cutseq.bin");
    DialogScript header({[](HWND box) { PressEnter(box); }});
    ASSERT_EQ(fixture.logic->Form_Load(file), LoadOutcome::Shown);
    ASSERT_EQ(header.Finish(), "");
    fixture.Pump();
  }
  void Press(WPARAM key) { PressKey(fixture, key); }
  void PressWithControl(WPARAM key) {
    const HeldKey control(VK_CONTROL);
    Press(key);
  }
  std::string Title() const { return WindowText(fixture.window->handle()); }

  SystemFileDialog files;
  SystemMessageBoxes boxes;
  WindowFixture fixture{files, boxes};
  fs::path file;
};

// An actor's object is changed by its name, from the keyboard alone: the lists are walked with
// the arrow keys and Tab, F2 opens the form with the focus in the object's field, part of the
// name typed offers the objects that hold it, Down chooses one, Enter takes it and Enter again
// presses OK. Ctrl+S saves that one change.
TEST_F(EditingWithTheSystemsDialogsTest, AnActorIsEditedByNameFromTheKeyboardAlone) {
  Open(false);
  const json before = Values(CutseqListJson(file));
  Press(VK_DOWN);
  Press(VK_TAB);
  Press(VK_DOWN);
  ASSERT_EQ(SelectedRow(fixture.control(Control::Actors)), 0);

  std::vector<std::wstring> offered;
  std::wstring chosen;
  DialogScript form({[&](HWND dialog) {
    ASSERT_TRUE(WaitUntil([&] { return FocusIsIn(dialog, 0); }));
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, FormLabelId(0))), L"&Object");
    HWND object = Field(dialog, 0);
    EXPECT_EQ(TextOf(object), L"Lara5 (slot 0)");
    PostText(FocusOf(dialog), L"gu");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(object) == L"gu"; }));
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(object, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    for (LRESULT i = 0; i < ::SendMessageW(object, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[64] = {};
      ::SendMessageW(object, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      offered.emplace_back(text);
    }
    PostKey(FocusOf(dialog), VK_DOWN);
    WaitUntil([&] { return TextOf(object) != L"gu"; });
    chosen = TextOf(object);
    PostKey(FocusOf(dialog), VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(object, CB_GETDROPPEDSTATE, 0, 0) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != 0; }));
    PostKey(FocusOf(dialog), VK_RETURN);
  }});
  Press(VK_F2);
  EXPECT_EQ(form.Finish(), "");
  EXPECT_EQ(offered, std::vector<std::wstring>{L"Gu\u00e9rard5 (slot 1)"});
  EXPECT_EQ(chosen, L"Gu\u00e9rard5 (slot 1)");
  EXPECT_EQ(Rows(fixture.control(Control::Actors)).front(), "Gu\xe9rard5");
  EXPECT_EQ(Title(), "*Cutseq editor");

  PressWithControl('S');
  EXPECT_EQ(Title(), "Cutseq editor");
  json expected = before;
  expected["records"][0]["actors"][0]["objectSlot"] = 1;
  EXPECT_EQ(Values(CutseqListJson(file)), expected);
}

// A value out of its range is refused where it is typed: the reason shows under the field, OK is
// disabled and Enter does not press it; Escape cancels the form and nothing changes.
TEST_F(EditingWithTheSystemsDialogsTest, ARefusedValueShowsItsReasonAndKeepsTheForm) {
  Open(false);
  Press(VK_DOWN);
  std::wstring reason;
  bool okEnabled = true;
  bool stayed = false;
  DialogScript form({[&](HWND dialog) {
    ASSERT_TRUE(WaitUntil([&] { return FocusIsIn(dialog, 0); }));
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, FormLabelId(0))), L"&Frame count");
    PostText(FocusOf(dialog), L"40000");
    WaitUntil([&] { return !TextOf(::GetDlgItem(dialog, FormReasonId(0))).empty(); });
    reason = TextOf(::GetDlgItem(dialog, FormReasonId(0)));
    okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != 0;
    PostKey(FocusOf(dialog), VK_RETURN);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stayed = ::IsWindowVisible(dialog) != 0;
    PostKey(FocusOf(dialog), VK_ESCAPE);
  }});
  Press(VK_F2);
  EXPECT_EQ(form.Finish(), "");
  EXPECT_EQ(reason, L"40000 is outside -32768..32767");
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Title(), "Cutseq editor");
  EXPECT_FALSE(fixture.logic->hasUnsavedChanges());
}

// The questions are the system's task dialogs with the question's buttons: the sharing question
// answered Own Copy, the close question Go Back, and then Discard, which closes the window.
TEST_F(EditingWithTheSystemsDialogsTest, TheQuestionsAreAnsweredWithTheirButtons) {
  fixture.window->OfferEditing();
  fixture.UseSampleObjectIds();
  const Bytes opened = SharedRecordTable();
  file = fixture.WriteData("cutseq.bin", opened);
  DialogScript header({[](HWND box) { PressEnter(box); }});
  ASSERT_EQ(fixture.logic->Form_Load(file), LoadOutcome::Shown);
  ASSERT_EQ(header.Finish(), "");
  Press(VK_DOWN);

  MessageBoxView sharing;
  DialogScript ownCopy({[&](HWND dialog) {
    sharing = ReadMessageBox(dialog);
    PressButton(dialog, L"&Own Copy");
  }});
  Press(VK_INSERT);
  EXPECT_EQ(ownCopy.Finish(), "");
  EXPECT_EQ(sharing.title, L"Quindle");
  EXPECT_EQ(sharing.text,
            L"Cut-scene 1's record shares the bytes that this change touches with cut-scene 2."
            L"\n\nChange them together, or give cut-scene 1 a copy of its own after everything "
            L"else?");
  std::vector<std::wstring> buttons = sharing.buttons;
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"&Own Copy", L"Cancel", L"Change &Together"}));
  EXPECT_EQ(Rows(fixture.control(Control::Actors)).size(), 1u);

  MessageBoxView closing;
  DialogScript goBack({[&](HWND dialog) {
    closing = ReadMessageBox(dialog);
    PressButton(dialog, L"&Go Back");
  }});
  ::PostMessageW(fixture.window->handle(), WM_CLOSE, 0, 0);
  fixture.Pump();
  EXPECT_EQ(goBack.Finish(), "");
  EXPECT_NE(closing.text.find(L"Save the changes to cutseq.bin before closing?"),
            std::wstring::npos);
  ASSERT_NE(fixture.window->handle(), nullptr);

  DialogScript discard({[&](HWND dialog) { PressButton(dialog, L"&Discard"); }});
  ::PostMessageW(fixture.window->handle(), WM_CLOSE, 0, 0);
  fixture.Pump();
  EXPECT_EQ(discard.Finish(), "");
  EXPECT_EQ(fixture.window->handle(), nullptr);
  EXPECT_EQ(ReadFileBytes(file), std::string(opened.begin(), opened.end()));
}

// Save As in the system's save dialog: a package under a new name, then a table over a file that
// exists, which the dialog asks about before it replaces it.
TEST_F(EditingWithTheSystemsDialogsTest, SaveAsWritesAPackageAndReplacesATable) {
  Open(true);
  Press(VK_DOWN);
  Press(VK_TAB);
  Press(VK_DOWN);
  Press(VK_DELETE);
  const fs::path copy = fixture.data / "copy.pak";
  OpenDialogView saveDialog;
  DialogScript toPackage({[&](HWND dialog) {
    saveDialog = ReadOpenDialog(dialog);
    EXPECT_TRUE(TypeFileNameAndEnter(dialog, copy.wstring()));
  }});
  {
    const HeldKey shift(VK_SHIFT);
    PressWithControl('S');
  }
  EXPECT_EQ(toPackage.Finish(), "");
  EXPECT_TRUE(saveDialog.isOpenDialog);
  EXPECT_EQ(saveDialog.filterChoices,
            (std::vector<std::wstring>{L"Orvane4 CutScene Data", L"Orvane5 CutScene Data"}));
  EXPECT_EQ(saveDialog.fileName, L"cutseq.pak");
  const json package = CutseqListJson(copy);
  EXPECT_EQ(package["kind"], "package");
  EXPECT_EQ(ListedActors(package)[0].size(), 2u);

  const fs::path table = fixture.WriteData("existing.bin", Bytes{'x'});
  MessageBoxView replace;
  std::string untouched;
  DialogScript toTable({[&](HWND dialog) {
    EXPECT_TRUE(TypeFileNameAndEnter(dialog, table.wstring()));
    const std::optional<HWND> asked = WaitForDialog(::GetCurrentProcessId(), dialog);
    ASSERT_TRUE(asked.has_value());
    replace = ReadMessageBox(*asked);
    untouched = ReadFileBytes(table);
    ::PostMessageW(::GetDlgItem(*asked, IDYES), BM_CLICK, 0, 0);
  }});
  {
    const HeldKey shift(VK_SHIFT);
    PressWithControl('S');
  }
  EXPECT_EQ(toTable.Finish(), "");
  // The system's own question (whose words differ between systems), asked before the file was
  // touched.
  EXPECT_NE(replace.text.find(L"replace"), std::wstring::npos) << TextFromWide(replace.text);
  EXPECT_EQ(replace.buttons.size(), 2u);
  EXPECT_EQ(untouched, "x");
  const json saved = CutseqListJson(table);
  EXPECT_EQ(saved["kind"], "table");
  // The package holds the first 30 cut-scenes of the table.
  ASSERT_EQ(package["records"].size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(saved["records"][i], package["records"][i]);
}

}  // namespace
}  // namespace quindle::testing
