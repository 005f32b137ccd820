// Editing in the window's logic, with no toolkit: the forms and their checks, each kind of edit
// as the window shows it, the questions about shared bytes, undo and redo, the mark of unsaved
// changes, saving, and the question before the window closes.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "cutscene/pak.h"
#include "tests/cutscene/table_reading.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/edit_forms.h"
#include "viewer/scratch_file.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;

// Exercises the editing commands one behaviour at a time on a small table whose layout is known. A
// test opens a file through EditingFixture, selects rows, lays ready the answers that the front
// end will give, and sends menu commands. It then looks at what the front end recorded (forms,
// questions, messages, captions) and at the bytes on disk. Answers must be laid ready before the
// command that asks for them. Expected files are made by patching the sample table at computed
// offsets, so a changed byte anywhere else fails the test.
constexpr const char* kTitle = "Cutseq editor";
constexpr const char* kMarkedTitle = "*Cutseq editor";

// Where the sample table's records lie: one after another from offset 360, the others in the
// header (entry 0).
constexpr std::size_t kRecord1 = 360;
// A record is 24 bytes and 8 more for each listed actor. Record 1 has three, so this is 360 + 24 +
// 24 = 408.
constexpr std::size_t kRecord2 = kRecord1 + 24 + std::size_t{3} * 8;
// Records 2, 3 and 4 list no actors and take 24 bytes each: 408 + 72 = 480.
constexpr std::size_t kRecord5 = kRecord2 + std::size_t{3} * 24;
// The length of the sample table, and so the offset that the first record to move or be copied
// gets.
constexpr std::size_t kTableEnd = 600;

struct EditingFixture : ViewerFixture {
  // Editing is allowed before any file is opened, so Form_Load already runs with it.
  EditingFixture() { logic.AllowEditing(frontEnd); }

  // Opens the sample table, plain or packed (at level).
  void Open(bool package = false, int level = 9) {
    UseSampleObjectIds();
    opened = package ? WriteData("cutseq.pak", PackageOf(SampleTable(), level))
                     : WriteData("cutseq.bin", SampleTable());
    // Laid ready first, because Form_Load asks for the file while it runs.
    frontEnd.Answer(opened);
    // A failure here returns from Open only. The calling test goes on.
    ASSERT_EQ(logic.Form_Load(), LoadOutcome::Shown);
  }

  // Opens a file of bytes named name (a typed name of no file where bytes is none).
  void OpenFile(const std::string& name, const std::optional<Bytes>& bytes) {
    UseSampleObjectIds();
    // Without bytes nothing is written, and the path names a file that does not exist.
    opened = bytes ? WriteData(name, *bytes) : data / name;
    frontEnd.Answer(opened);
    ASSERT_EQ(logic.Form_Load(), LoadOutcome::Shown);
  }

  // Cut-scenes are given by number, from 1, and actors by row, from 0: Select(5, 1) is cut-scene
  // 5's second actor.
  void Select(int cutScene, std::optional<int> actor = std::nullopt) {
    logic.CutSceneList_Click(cutScene - 1);
    if (actor) logic.Actors_Click(*actor);
  }

  // The texts of form number index shown, by field name.
  std::map<std::string, std::string> FormTexts(std::size_t index = 0) const {
    std::map<std::string, std::string> texts;
    // The front end keeps the forms in the order shown, each as it was before its answer, so these
    // are the texts that the user was offered. An index with no form throws.
    for (const FormField& field : frontEnd.forms().at(index).fields) {
      texts[field.name] = field.text;
    }
    return texts;
  }

  const std::string& title() const { return frontEnd.caption(Control::Quindle_Frm); }
  std::size_t messageCount() const { return frontEnd.messages().size(); }
  // Needs at least one message. Opening the sample table gives one, about its header.
  const std::string& lastMessage() const { return frontEnd.messages().back().text; }

  fs::path opened;
};

// Takes the bytes by value, so the caller's stay as they are and calls can be nested for several
// changes. Size 2 writes the low 16 bits, and any other size writes 32.
Bytes Patched(Bytes bytes, std::size_t offset, std::int32_t value, int size) {
  if (size == 2) {
    little_endian::PutInt16(bytes, offset, static_cast<std::int16_t>(value));
  } else {
    little_endian::PutInt32(bytes, offset, value);
  }
  return bytes;
}

Bytes FileBytes(const fs::path& path) {
  const std::string content = ReadFileBytes(path);
  return Bytes(content.begin(), content.end());
}

// Two windows on the same table get the same clicks, one with editing allowed and one without, and
// all that they did to their front ends is compared.
TEST(Editing, BeforeAnyEditTheWindowShowsAndDoesWhatItDidWithoutEditing) {
  ViewerFixture plain;
  plain.AnswerWithSampleTable(false);
  ASSERT_EQ(plain.logic.Form_Load(), LoadOutcome::Shown);
  EditingFixture editing;
  editing.Open();
  for (ViewerFixture* fixture :
       {static_cast<ViewerFixture*>(&plain), static_cast<ViewerFixture*>(&editing)}) {
    fixture->logic.CutSceneList_Click(0);
    fixture->logic.Actors_Click(1);
    fixture->logic.CutSceneList_Click(4);
  }
  // The recorded calls are compared whole and in order, so one extra or missing call in the
  // editing window fails here.
  EXPECT_EQ(editing.frontEnd.calls(), plain.frontEnd.calls());
  EXPECT_EQ(editing.frontEnd.caption(Control::Quindle_Frm), kTitle);
  for (const ControlLayout& entry : kWindowLayout) {
    EXPECT_EQ(editing.frontEnd.caption(entry.control), plain.frontEnd.caption(entry.control));
  }
  EXPECT_EQ(editing.frontEnd.rows(Control::Actors), plain.frontEnd.rows(Control::Actors));
  EXPECT_FALSE(editing.logic.hasUnsavedChanges());
  EXPECT_TRUE(editing.logic.Form_QueryUnload());
}

// Walks from no selection to a cut-scene, its first actor and its last, looking at the commands
// that change at each step.
TEST(Editing, TheCommandsApplyAsTheSelectionAllows) {
  EditingFixture fixture;
  fixture.Open();
  const auto enabled = [&](EditCommand command) {
    return fixture.frontEnd.commandEnabled(command);
  };
  EXPECT_FALSE(enabled(EditCommand::EditCutScene));
  EXPECT_FALSE(enabled(EditCommand::AddActor));
  EXPECT_FALSE(enabled(EditCommand::Undo));
  EXPECT_FALSE(enabled(EditCommand::Save));
  EXPECT_TRUE(enabled(EditCommand::SaveAs));
  fixture.Select(1);
  EXPECT_TRUE(enabled(EditCommand::EditCutScene));
  EXPECT_TRUE(enabled(EditCommand::AddActor));
  EXPECT_FALSE(enabled(EditCommand::EditActor));
  EXPECT_FALSE(enabled(EditCommand::RemoveActor));
  fixture.logic.Actors_Click(0);
  EXPECT_TRUE(enabled(EditCommand::EditActor));
  EXPECT_TRUE(enabled(EditCommand::RemoveActor));
  // Cut-scene 1 has three actors. The first has no place above it, and the last, row 2, none
  // below.
  EXPECT_FALSE(enabled(EditCommand::MoveActorUp));
  EXPECT_TRUE(enabled(EditCommand::MoveActorDown));
  fixture.logic.Actors_Click(2);
  EXPECT_TRUE(enabled(EditCommand::MoveActorUp));
  EXPECT_FALSE(enabled(EditCommand::MoveActorDown));
  // A command that does not apply does nothing, whatever a front end forwards.
  fixture.Select(2);
  fixture.logic.EditMenu_Click(EditCommand::RemoveActor);
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  // An unmarked title and no form shown mean that the forwarded commands changed nothing and asked
  // nothing.
  EXPECT_EQ(fixture.title(), kTitle);
  EXPECT_TRUE(fixture.frontEnd.forms().empty());
}

TEST(Editing, ACutScenesFieldsChangeShowAtOnceAndSaveExactlyThoseBytes) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(1);
  EXPECT_TRUE(fixture.logic.tableFileIsOpen());
  // Fields not named here keep the text that the form shows, so three fields of the record change.
  fixture.frontEnd.AnswerForm({{"FrameCount", "130"}, {"SoundTrack", "-4"}, {"Value4", "9"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  // Read whole, it is let go, so that a save can replace it wherever it runs.
  EXPECT_FALSE(fixture.logic.tableFileIsOpen());

  ASSERT_EQ(fixture.frontEnd.forms().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.forms()[0].title, "Cut-scene 1");
  // There is no Value3: the fourth value is shown as SoundTrack.
  EXPECT_EQ(fixture.FormTexts(), (std::map<std::string, std::string>{{"FrameCount", "120"},
                                                                     {"SoundTrack", "12"},
                                                                     {"Value0", "1"},
                                                                     {"Value1", "2"},
                                                                     {"Value2", "3"},
                                                                     {"Value4", "5"}}));
  // A number that is not negative has a space where the minus sign would stand, hence " 130
  // frames" here and "SoundTrack-4" below.
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 130 frames");
  EXPECT_EQ(fixture.frontEnd.caption(Control::SoundTrack), "SoundTrack-4");
  EXPECT_EQ(fixture.frontEnd.selected(Control::CutSceneList), 0);
  EXPECT_EQ(fixture.title(), kMarkedTitle);
  EXPECT_TRUE(fixture.frontEnd.commandEnabled(EditCommand::Save));
  // The file is not written before a save.
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());

  fixture.logic.EditMenu_Click(EditCommand::Save);
  // In a record the frame count is at byte 2 and the five values start at byte 4. The fourth value
  // is therefore at 4 + 3 * 4 = 16 and the fifth at 20.
  EXPECT_EQ(FileBytes(fixture.opened),
            Patched(Patched(Patched(SampleTable(), kRecord1 + 2, 130, 2), kRecord1 + 16, -4, 4),
                    kRecord1 + 20, 9, 4));
  EXPECT_EQ(fixture.title(), kTitle);
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::Save));
  EXPECT_EQ(fixture.messageCount(), 1u);  // the header's message alone
}

// One refused entry: the field's name, the text typed, and the exact reason that the check must
// give.
struct Refusal {
  const char* field;
  const char* text;
  const char* reason;
};

// Both forms are shown and cancelled just to get hold of their checks, which are then called
// directly with each text.
TEST(Editing, AValueOutOfRangeOrTextWhereANumberBelongsIsRefusedAtItsFieldInOneLine) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(5, 1);
  fixture.frontEnd.AnswerForm([](const EditForm&) { return std::nullopt; });
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  fixture.logic.CutSceneList_Click(4);
  fixture.frontEnd.AnswerForm([](const EditForm&) { return std::nullopt; });
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  ASSERT_EQ(fixture.frontEnd.forms().size(), 2u);
  const EditForm& actor = fixture.frontEnd.forms()[0];
  const EditForm& cutScene = fixture.frontEnd.forms()[1];

  // Three kinds of refusal are told apart: text that is no number, a number that is not whole, and
  // a whole number outside the field's range. "1e10" counts as a number and fails on range.
  const Refusal cases[] = {
      {"FrameCount", "40000", "40000 is outside -32768..32767"},
      {"FrameCount", "-32769", "-32769 is outside -32768..32767"},
      {"FrameCount", "12.5", "12.5 is not a whole number in -32768..32767"},
      {"FrameCount", "abc", "\"abc\" is not a number"},
      {"FrameCount", " ", "a whole number in -32768..32767 is needed"},
      {"SoundTrack", "2147483648", "2147483648 is outside -2147483648..2147483647"},
      {"Value0", "1e10", "1e10 is outside -2147483648..2147483647"},
      {"MeshCount", "32768", "32768 is outside -32768..32767"},
      {"FrameOffset", "ten", "\"ten\" is not a number"},
      {"Object", "40000", "40000 is outside -32768..32767"},
      {"Object", "Nobody", "no object of game version 5 is named \"Nobody\""},
  };
  for (const Refusal& each : cases) {
    SCOPED_TRACE(std::string(each.field) + " " + each.text);
    const EditForm& form = std::string(each.field) == "MeshCount" ||
                                   std::string(each.field) == "FrameOffset" ||
                                   std::string(each.field) == "Object"
                               ? actor
                               : cutScene;
    // Stays at the number of fields if the name is not found, which the ASSERT below catches
    // before the form is indexed.
    std::size_t index = 0;
    while (index < form.fields.size() && form.fields[index].name != each.field) ++index;
    ASSERT_LT(index, form.fields.size());
    EXPECT_EQ(form.check(index, each.text), std::optional<std::string>(each.reason));
    // The text that a field starts with must pass its own check, even "Unknown slot 900", or a
    // form left as it was could not be accepted.
    EXPECT_EQ(form.check(index, form.fields[index].text), std::nullopt);
  }

  // Accepted all the same, by a front end that let it through, it changes nothing.
  fixture.frontEnd.AnswerForm({{"FrameCount", "40000"}});
  // The form's check is skipped by this answer, so the logic has to refuse the value itself.
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  EXPECT_EQ(fixture.title(), kTitle);
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::Undo));
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 64 frames");
}

TEST(Editing, AnActorsObjectIsChosenByNameOrSlotAndASlotOutsideTheNamesStaysUnlessChanged) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(5, 1);  // slot 900
  fixture.frontEnd.AnswerForm({{"MeshCount", "6"}});
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  ASSERT_EQ(fixture.frontEnd.forms().size(), 1u);
  const FormField& object = fixture.frontEnd.forms()[0].fields[0];
  EXPECT_EQ(fixture.frontEnd.forms()[0].title, "Cut-scene 5, actor 2");
  EXPECT_EQ(object.text, "Unknown slot 900");
  // The named slots are offered, and the actor's own slot is added at the end because no name
  // covers it.
  EXPECT_EQ(object.choices,
            (std::vector<std::string>{"None (slot -1)", "Lara5 (slot 0)", "Gu\xe9rard5 (slot 1)",
                                      "Last5 (slot 500)", "Unknown slot 900"}));
  EXPECT_EQ(fixture.FormTexts()["MeshCount"], "4");
  EXPECT_EQ(fixture.FormTexts()["FrameOffset"], "20");
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumMeshes), " 6");
  // Only the mesh count was typed. The object's text was accepted unchanged, and slot 900 must
  // come through it.
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors)[1], "Unknown slot 900");
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 1);

  // By name in any letter case, by a choice's text, by number, and "None".
  const struct {
    const char* typed;
    std::int16_t slot;
    const char* row;
  } cases[] = {
      {"gu\xc9rard5", 1, "Gu\xe9rard5"},
      {"Last5 (slot 500)", 500, "Last5"},
      {"7", 7, ""},
      {"(slot 0)", 0, "Lara5"},
      {"none", -1, "None"},
      {"-5", -5, "Unknown slot-5"},
  };
  // Actor entries start 24 bytes into the record and take 8 bytes: frame offset at 0, slot at 4,
  // mesh count at 6. The second actor's mesh count is thus at 480 + 24 + 8 + 6 = 518.
  Bytes expected = Patched(SampleTable(), kRecord5 + 24 + 8 + 6, 6, 2);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.typed);
    fixture.frontEnd.AnswerForm({{"Object", each.typed}});
    fixture.logic.EditMenu_Click(EditCommand::EditActor);
    EXPECT_EQ(fixture.frontEnd.rows(Control::Actors)[1], each.row);
    fixture.logic.EditMenu_Click(EditCommand::Save);
    // Patched from the same expected bytes each time, since each case replaces the slot that the
    // one before it saved.
    EXPECT_EQ(FileBytes(fixture.opened), Patched(expected, kRecord5 + 24 + 8 + 4, each.slot, 2));
  }
  fixture.frontEnd.AnswerForm([](const EditForm&) { return std::nullopt; });
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  EXPECT_EQ(fixture.frontEnd.forms().back().fields[0].text, "Unknown slot-5");
}

TEST(Editing, APackageNamesItsObjectsFromGameVersionFour) {
  EditingFixture fixture;
  fixture.Open(true);
  fixture.Select(1, 0);
  fixture.frontEnd.AnswerForm({{"Object", "Guerard4"}});
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  // The first form still holds the text from before the edit, while the row checked below it shows
  // the result.
  EXPECT_EQ(fixture.frontEnd.forms()[0].fields[0].text, "Lara4 (slot 0)");
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors)[0], "Guerard4");
  EXPECT_EQ(fixture.frontEnd.forms()[0].check(0, "Lara5"),
            std::optional<std::string>("no object of game version 4 is named \"Lara5\""));
}

TEST(Editing, ActorsAreAddedRemovedAndMovedAndAnEmptyCutSceneBecomesPresentAndEmptyAgain) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(2);  // Empty, its own record, with record 3 right after it
  // It no longer fits, and must move; the cut-scenes read from the header read entry 2's record
  // offset as their sound track, so the question names them, and only together can it be done.
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  // Record 2 is 24 bytes at offset 408 and record 3 follows at 432. With one actor it needs 32, so
  // it cannot stay.
  fixture.logic.EditMenu_Click(EditCommand::AddActor);
  ASSERT_EQ(fixture.frontEnd.sharingQuestions().size(), 1u);
  // A record read from offset 0 has its sound track at byte 16, and entry 2 starts at 8 + 8 * 1 =
  // 16. Moving record 2 therefore changes the sound track of every cut-scene read from the header.
  EXPECT_EQ(fixture.frontEnd.sharingQuestions()[0].text,
            "Cut-scene 2's record no longer fits in its place and moves after everything else. "
            "Moving it changes what cut-scenes 6 to 29 and 31 to 43 read. A copy of its own would "
            "change them too, and is refused.\n\nChange them together, moving them all to the new "
            "place, or give cut-scene 2 the new place as a copy of its own?");
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList)[1], "CutScene 2");
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors), std::vector<std::string>{"None"});
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 0);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumItems), " 1 items");
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumMeshes), " 1");
  // It no longer fits, and says where it went. The cut-scenes read from the header read entry
  // 2's record offset as their sound track.
  EXPECT_EQ(fixture.lastMessage(),
            "The record moved.\n\nCut-scene 2's record no longer fits in its place: it now lies "
            "at offset 600, after everything else. Cut-scenes 6 to 29 and 31 to 43 read bytes "
            "that changed with it (the record's offset in the offset table), and changed too.");
  // The actor just added is still selected, so the removal needs no click before it.
  fixture.logic.EditMenu_Click(EditCommand::RemoveActor);
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList)[1], "Empty");
  EXPECT_TRUE(fixture.frontEnd.rows(Control::Actors).empty());
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), std::nullopt);

  fixture.Select(1, 0);
  // The selection moves with the actor, so repeated commands carry the same one along: Lara5 goes
  // down twice here and comes back up twice.
  fixture.logic.EditMenu_Click(EditCommand::MoveActorDown);
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors),
            (std::vector<std::string>{"None", "Lara5", "Last5"}));
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 1);
  fixture.logic.EditMenu_Click(EditCommand::MoveActorDown);
  fixture.logic.EditMenu_Click(EditCommand::MoveActorUp);
  fixture.logic.EditMenu_Click(EditCommand::MoveActorUp);
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors),
            (std::vector<std::string>{"Lara5", "None", "Last5"}));
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 0);
  // Entry 1 is at byte 8, which the cut-scenes read from the header take as their Value1, so
  // moving record 1 asks the question again.
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);  // entry 1 moves too
  fixture.logic.EditMenu_Click(EditCommand::AddActor);      // after the selected one
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors),
            (std::vector<std::string>{"Lara5", "None", "None", "Last5"}));
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 1);
  fixture.logic.Actors_Click(3);
  fixture.logic.EditMenu_Click(EditCommand::RemoveActor);  // the last: the one before is selected
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 2);

  // Every one of them undone gives the table as it was opened.
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // Eight edits were made: add, remove, four moves, add and remove. The save just before must not
  // cut this history short.
  for (int undo = 0; undo < 8; ++undo) fixture.logic.EditMenu_Click(EditCommand::Undo);
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::Undo));
  EXPECT_EQ(fixture.frontEnd.rows(Control::CutSceneList), SampleRows(44));
  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());
  EXPECT_EQ(fixture.title(), kTitle);
}

TEST(Editing, AnActorIsNotAddedWhereTheCountListsNoneOrHasNoRoom) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(4);  // 150 actors, none listed
  // A count of 150 is not read as a list of actors, so there is nothing to add to, and the command
  // says so instead of changing the count.
  fixture.logic.EditMenu_Click(EditCommand::AddActor);
  EXPECT_EQ(fixture.lastMessage(),
            "No actor was added.\n\nCut-scene 4: its actor count, 150, lists no actors.");
  EXPECT_EQ(fixture.title(), kTitle);

  fixture.Select(1, 2);
  // It moves once, with the cut-scenes that read its entry, then grows with the file.
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  // From 3 actors to 99 takes 96 commands. Each new actor is selected, so the next one goes after
  // it.
  for (int added = 3; added < 99; ++added) fixture.logic.EditMenu_Click(EditCommand::AddActor);
  // Once moved, the record is the last thing in the file and can grow where it is, so one question
  // covers all 96 additions.
  EXPECT_EQ(fixture.frontEnd.sharingQuestions().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumItems), " 99 items");
  fixture.logic.EditMenu_Click(EditCommand::AddActor);
  EXPECT_EQ(fixture.lastMessage(),
            "No actor was added.\n\nCut-scene 1: it has 99 actors, the most that is read.");
  EXPECT_EQ(fixture.frontEnd.rows(Control::Actors).size(), 99u);
}

// Goes through the three answers in turn on one shared record: cancel, together, then an own copy
// made from the bytes changed together.
TEST(Editing, BytesThatOtherCutScenesReadAreChangedTogetherOrGiveACopyOfItsOwnOrNothing) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(6);  // Empty, read from the header as cut-scenes 7 to 29 and 31 to 43 are
  fixture.frontEnd.AnswerForm({{"FrameCount", "258"}});
  fixture.frontEnd.AnswerSharing(SharingAnswer::Cancel);
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  ASSERT_EQ(fixture.frontEnd.sharingQuestions().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.sharingQuestions()[0].text,
            "Cut-scene 6's record shares the bytes that this change touches with cut-scenes 7 to "
            "29 and 31 to 43 and the header.\n\nChange them together, or give cut-scene 6 a copy "
            "of its own after everything else?");
  EXPECT_EQ(fixture.title(), kTitle);
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::Undo));
  // The record starts at byte 0, so its frame count is bytes 2 and 3 of the header: hex 51 and 3C,
  // read low byte first as 3C51, which is 15441.
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 15441 frames");  // "Q<"

  fixture.frontEnd.AnswerForm({{"FrameCount", "258"}});
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 258 frames");
  // Row 42 is cut-scene 43, the last of those that read the header, and it shows the change too.
  fixture.logic.CutSceneList_Click(42);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 258 frames");
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // The header's third and fourth characters are those bytes.
  EXPECT_EQ(FileBytes(fixture.opened), Patched(SampleTable(), 2, 258, 2));

  fixture.logic.CutSceneList_Click(5);
  fixture.frontEnd.AnswerForm({{"FrameCount", "7"}});
  fixture.frontEnd.AnswerSharing(SharingAnswer::OwnCopy);
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 7 frames");
  // Cut-scene 7 still reads the header and keeps 258, since only cut-scene 6 was given the new
  // place.
  fixture.logic.CutSceneList_Click(6);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 258 frames");
  fixture.logic.EditMenu_Click(EditCommand::Save);
  const Bytes together = Patched(SampleTable(), 2, 258, 2);
  // Entry 6 is at 8 + 8 * 5 = 48. Its record offset becomes 600, the old end of the file, where
  // the copy is put.
  Bytes copy = Patched(together, 8 + 8 * 5, kTableEnd, 4);
  // The copy starts from what cut-scene 6 read after the change made together, with just the new
  // frame count on top.
  CutSceneRecord own = TableReadFrom(together, kPlainTableRecordCount).record(6);
  own.frameCount = 7;
  const Bytes ownBytes = RecordBytes(own);
  copy.insert(copy.end(), ownBytes.begin(), ownBytes.end());
  EXPECT_EQ(FileBytes(fixture.opened), copy);
}

TEST(Editing, UndoAndRedoGoBackToTheTableAsOpenedAndTheTitleMarksWhatIsNotSaved) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(1);
  fixture.frontEnd.AnswerForm({{"FrameCount", "1"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  // The second edit is on another cut-scene, so that undoing both shows whether the window goes to
  // the one that changes.
  fixture.Select(30, 0);
  fixture.frontEnd.AnswerForm({{"FrameOffset", "-2"}});
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  EXPECT_EQ(fixture.title(), kMarkedTitle);

  fixture.logic.EditMenu_Click(EditCommand::Undo);
  // The cut-scene that changes shows, its actor still selected.
  EXPECT_EQ(fixture.frontEnd.selected(Control::CutSceneList), 29);
  EXPECT_EQ(fixture.frontEnd.selected(Control::Actors), 0);
  EXPECT_EQ(fixture.frontEnd.caption(Control::FrameOffset), " FrameOffset 300");
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  // This undo changes cut-scene 1 while cut-scene 30 is showing, so the window has to select row 0
  // by itself.
  EXPECT_EQ(fixture.frontEnd.selected(Control::CutSceneList), 0);
  EXPECT_EQ(fixture.frontEnd.caption(Control::NumFrames), " 120 frames");
  // Back at the table that is on disk, the mark goes away, although both edits can still be done
  // again.
  EXPECT_EQ(fixture.title(), kTitle);
  EXPECT_TRUE(fixture.frontEnd.commandEnabled(EditCommand::Redo));
  EXPECT_FALSE(fixture.frontEnd.commandEnabled(EditCommand::Undo));

  fixture.logic.EditMenu_Click(EditCommand::Redo);
  EXPECT_EQ(fixture.title(), kMarkedTitle);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(fixture.title(), kTitle);
  fixture.logic.EditMenu_Click(EditCommand::Undo);  // behind the save: not saved again
  EXPECT_EQ(fixture.title(), kMarkedTitle);
  // Save has to be possible here though the last command was an undo: the file holds the edits and
  // the window no longer does.
  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());
}

TEST(Editing, ClosingWithUnsavedChangesListsThemAndSavesDiscardsOrGoesBack) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(1, 1);
  fixture.frontEnd.AnswerForm({{"Object", "Lara5"}});
  fixture.logic.EditMenu_Click(EditCommand::EditActor);
  fixture.logic.CutSceneList_Click(0);
  fixture.frontEnd.AnswerForm({{"FrameCount", "130"}});
  // The frame count is edited after the actor, yet the question below lists it first: the order is
  // that of the record, not of the edits.
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);

  fixture.frontEnd.AnswerClose(CloseAnswer::GoBack);
  // False keeps the window open. Going back neither saves nor drops anything, so the title stays
  // marked.
  EXPECT_FALSE(fixture.logic.Form_QueryUnload());
  ASSERT_EQ(fixture.frontEnd.closeQuestions().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.closeQuestions()[0].text,
            "Save the changes to cutseq.bin before closing?\n\ncut-scene 1: frameCount 120 -> "
            "130\ncut-scene 1: actor 2 changed: objectSlot -1 \"None\" -> 0 \"Lara5\"");
  EXPECT_EQ(fixture.frontEnd.closeQuestions()[0].title, "Quindle");
  EXPECT_EQ(fixture.title(), kMarkedTitle);

  fixture.frontEnd.AnswerClose(CloseAnswer::Save);
  EXPECT_TRUE(fixture.logic.Form_QueryUnload());
  EXPECT_EQ(TableReadFrom(FileBytes(fixture.opened), kPlainTableRecordCount)
                .record(1)
                .actorEntries[1]
                .objectSlot,
            0);
  // No answer is laid ready for this call, as a window without unsaved changes closes without a
  // question.
  EXPECT_TRUE(fixture.logic.Form_QueryUnload());  // saved: nothing to ask

  // The undo puts the window's frame count back to 120 while the saved file has 130, so there is a
  // change to discard.
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  fixture.frontEnd.AnswerClose(CloseAnswer::Discard);
  // Closing is allowed and the file is not written, so 130 is still there below.
  EXPECT_TRUE(fixture.logic.Form_QueryUnload());
  EXPECT_EQ(TableReadFrom(FileBytes(fixture.opened), kPlainTableRecordCount).record(1).frameCount,
            130);
}

TEST(Editing, ALongListOfChangesIsCutShortAndCounted) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(1, 2);
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  // Thirty additions give more changes than the 20 that the question lists.
  for (int added = 0; added < 30; ++added) fixture.logic.EditMenu_Click(EditCommand::AddActor);
  fixture.frontEnd.AnswerClose(CloseAnswer::GoBack);
  EXPECT_FALSE(fixture.logic.Form_QueryUnload());
  // The question, a blank line, 20 changes and the count of the others.
  const std::string& question = fixture.frontEnd.closeQuestions()[0].text;
  // Two line breaks follow the question, 19 separate the 20 changes, and one comes before the
  // count: 22 in all.
  EXPECT_EQ(std::count(question.begin(), question.end(), '\n'), 1 + 20 + 1) << question;
  const std::size_t more = question.rfind("\n... and ");
  ASSERT_NE(more, std::string::npos) << question;
  EXPECT_TRUE(question.ends_with(" more")) << question;
  // The searched text is 9 characters long with its line break, so the number starts right after
  // it, and stoi stops at the space before "more". The count may be above 10, because moving the
  // record also changes what other cut-scenes read.
  EXPECT_GE(std::stoi(question.substr(more + 9)), 30 - 20) << question;
}

TEST(Editing, AFailedSaveNamesTheFileAndKeepsTheEditsToBeSavedElsewhere) {
  EditingFixture fixture;
  fixture.Open();
  fixture.Select(1);
  fixture.frontEnd.AnswerForm({{"FrameCount", "1"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);

  // The folder does not exist, so the save fails when it tries to write, with a message that names
  // the path.
  const fs::path missing = fixture.data / "missing" / "cutseq.bin";
  fixture.frontEnd.AnswerSave(missing);
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  // The kind of file that is open comes first in the filter. After a change to a package the two
  // stand the other way round.
  EXPECT_EQ(fixture.frontEnd.saveDialogs().back().filter,
            "Orvane5 CutScene Data|cutseq.bin|Orvane4 CutScene Data|cutseq.pak");
  EXPECT_EQ(fixture.frontEnd.saveDialogs().back().initialName, fixture.opened);
  EXPECT_TRUE(fixture.lastMessage().starts_with("The table was not saved.\n\ncannot "))
      << fixture.lastMessage();
  EXPECT_NE(fixture.lastMessage().find(TextFromPath(missing)), std::string::npos)
      << fixture.lastMessage();
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(fixture.title(), kMarkedTitle);

  // Closing with a save that fails keeps the window.
  const fs::path elsewhere = fixture.data / "elsewhere";
  fs::create_directory(elsewhere);
  fixture.frontEnd.AnswerSave(elsewhere / "cutseq.bin");
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  EXPECT_EQ(TableReadFrom(FileBytes(elsewhere / "cutseq.bin"), kPlainTableRecordCount)
                .record(1)
                .frameCount,
            1);
  // Needed so that there is something unsaved. The folder is then removed, and the save chosen at
  // closing has nowhere to go.
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  fs::remove_all(elsewhere);
  fixture.frontEnd.AnswerClose(CloseAnswer::Save);
  // A failed save must not let the window close, or the edits would be lost with it.
  EXPECT_FALSE(fixture.logic.Form_QueryUnload());
  EXPECT_TRUE(fixture.lastMessage().starts_with("The table was not saved."))
      << fixture.lastMessage();
  EXPECT_EQ(fixture.title(), kMarkedTitle);
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());  // Save writes where it saved last
}

TEST(Editing, APackageIsSavedAsAPackageAndItsScratchFileAndExportFollow) {
  EditingFixture fixture;
  // Level 1 differs from the level that the window packs with, so the checks below can tell a
  // repacked file from the original bytes.
  fixture.Open(true, 1);  // packed otherwise than the window packs
  const Bytes package = FileBytes(fixture.opened);
  const fs::path scratch = ScratchFilePath(fixture.program.path());
  fixture.Select(1);
  fixture.frontEnd.AnswerForm({{"FrameCount", "77"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  const Bytes edited = Patched(SampleTable(), kRecord1 + 2, 77, 2);

  // Before a save the scratch file holds the package's table as it is on disk, and the export
  // writes the table as the window shows it.
  EXPECT_EQ(FileBytes(scratch), SampleTable());
  // The path for the export, which asks where to write. Before the save, the export must already
  // hold the edit that the scratch file lacks.
  fixture.frontEnd.Answer(fixture.data / "exported");
  fixture.logic.SaveOrvane5_Click();
  EXPECT_EQ(FileBytes(fixture.data / "exported"), edited);

  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(UnpackPak(fixture.opened).value(), edited);
  // An edited table is packed at the window's own level, not at the level of the package that was
  // opened.
  EXPECT_EQ(FileBytes(fixture.opened), PackageOf(edited, kDefaultPackLevel));
  // The scratch file follows the package on disk, so it changes with the save and not with the
  // edit.
  EXPECT_EQ(FileBytes(scratch), edited);
  fixture.frontEnd.Answer(fixture.data / "exported");
  fixture.logic.SaveOrvane5_Click();
  EXPECT_EQ(FileBytes(fixture.data / "exported"), edited);

  // Every edit undone and saved, the package is its original bytes again.
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // Compared packed, not unpacked: the undone table has to give back the bytes that were opened,
  // which packing it anew at the window's level need not do.
  EXPECT_EQ(FileBytes(fixture.opened), package);
  EXPECT_EQ(FileBytes(scratch), SampleTable());
}

TEST(Editing, SaveAsTakesThePackageOrTableThatTheNameSaysAndRefusesAPackageThatCannotHoldIt) {
  EditingFixture fixture;
  fixture.Open();
  const fs::path package = fixture.data / "edited.pak";
  // The name's ending decides what is written, so a plain table is asked to become a package here.
  fixture.frontEnd.AnswerSave(package);
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  EXPECT_EQ(fixture.lastMessage(), "The table was not saved.\n\ncannot save " +
                                       TextFromPath(package) +
                                       " as a package: it holds 30 cut-scenes, and cut-scene 44 "
                                       "is not Empty (actor count 2)");
  EXPECT_FALSE(fs::exists(package));

  // A package has room for 30 cut-scenes, and 44 is the one beyond them that is not Empty. With
  // both of its actors removed nothing would be lost.
  fixture.Select(44, 0);
  fixture.logic.EditMenu_Click(EditCommand::RemoveActor);
  // Works without another click, because an actor stays selected after the first removal.
  fixture.logic.EditMenu_Click(EditCommand::RemoveActor);
  fixture.frontEnd.AnswerSave(package);
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  const Bytes table = UnpackPak(package).value();
  EXPECT_EQ(TableReadFrom(table, kPlainTableRecordCount).record(44).actorCount, 0);
  EXPECT_EQ(fixture.title(), kTitle);
  // Saving under another name leaves the file that was opened as it was.
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());

  // Save writes the package from then on; the save dialog starts with it.
  fixture.Select(1);
  fixture.frontEnd.AnswerForm({{"FrameCount", "5"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(TableReadFrom(UnpackPak(package).value(), kPlainTableRecordCount).record(1).frameCount,
            5);
  EXPECT_EQ(FileBytes(fixture.opened), SampleTable());
  fixture.frontEnd.CancelSave();
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  EXPECT_EQ(fixture.frontEnd.saveDialogs().back().initialName, package);
  EXPECT_EQ(fixture.frontEnd.saveDialogs().back().filter,
            "Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin");
}

// The bytes of a table: header, the entries' record offsets (second words 0), then records.
Bytes TableOf(const std::string& header, const std::vector<std::int32_t>& offsets,
              const std::vector<CutSceneRecord>& records) {
  Bytes bytes(header.begin(), header.end());
  // The added bytes are zeros, which leaves every second word 0. The header should be 8
  // characters, since the entries start at byte 8.
  bytes.resize(8 + 8 * offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    little_endian::PutInt32(bytes, 8 + 8 * i, offsets[i]);
  }
  // With 44 entries the first record lands at 8 + 8 * 44 = 360 and the next ones follow without
  // gaps.
  for (const CutSceneRecord& record : records) {
    const Bytes more = RecordBytes(record);
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  return bytes;
}

TEST(Editing, ASaveThatCouldNotBeOpenedAgainIsRefusedAndTheEditsStay) {
  // A package whose cut-scene 1 lies over entries 40 to 42: its sound track is entry 42's record
  // offset, which a package does not read, but a plain table does.
  std::vector<std::int32_t> offsets{320};
  // The first offset stays 320 and the 43 new ones are 360. Entry 40 is at 8 + 8 * 39 = 320, so
  // cut-scene 1's 24 bytes cover entries 40, 41 and 42.
  offsets.resize(44, 360);
  EditingFixture fixture;
  fixture.OpenFile("cutseq.pak", PackageOf(TableOf("PACKED01", offsets, {{}}), 9));
  fixture.Select(1);
  // The sound track is at 320 + 16 = 336, which is 8 + 8 * 41, the record offset in entry 42.
  // Typing -1 therefore makes that offset negative.
  fixture.frontEnd.AnswerForm({{"SoundTrack", "-1"}});
  fixture.frontEnd.AnswerSharing(SharingAnswer::Together);
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  ASSERT_EQ(fixture.frontEnd.sharingQuestions().size(), 1u);
  EXPECT_NE(fixture.frontEnd.sharingQuestions()[0].text.find("entry 42 of the offset table"),
            std::string::npos)
      << fixture.frontEnd.sharingQuestions()[0].text;
  EXPECT_EQ(fixture.frontEnd.caption(Control::SoundTrack), "SoundTrack-1");

  const fs::path plain = fixture.data / "x.bin";
  fixture.frontEnd.AnswerSave(plain);
  fixture.logic.EditMenu_Click(EditCommand::SaveAs);
  EXPECT_EQ(fixture.lastMessage(),
            "The table was not saved.\n\ncannot save " + TextFromPath(plain) +
                ": it could not be opened again: cut-scene 42 has a negative record offset (-1)");
  // The table is checked before anything is left on disk under the new name.
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_EQ(fixture.title(), kMarkedTitle);

  // As a package it opens again, and is saved.
  fixture.logic.EditMenu_Click(EditCommand::Save);
  EXPECT_EQ(fixture.title(), kTitle);
  const Bytes saved = UnpackPak(fixture.opened).value();
  // The package keeps the negative offset, because its 30 cut-scenes do not include number 42.
  EXPECT_EQ(little_endian::Int32At(saved, 8 + 8 * 41), -1);
}

TEST(Editing, SaveWritesTheTableShownAndAsksBeforeReplacingAFileChangedOnDisk) {
  EditingFixture fixture;
  fixture.Open(true);
  // Another program replaces the package after it was opened.
  const Bytes other = PackageOf(TableOf("REPLACED", std::vector<std::int32_t>(44, 360), {{}}), 9);
  fs::remove(fixture.opened);
  fixture.WriteData("cutseq.pak", other);
  fixture.Select(1);
  fixture.frontEnd.AnswerForm({{"FrameCount", "5"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);

  fixture.frontEnd.AnswerReplace(false);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  ASSERT_EQ(fixture.frontEnd.replaceQuestions().size(), 1u);
  EXPECT_EQ(fixture.frontEnd.replaceQuestions()[0].text,
            "cutseq.pak changed on disk since it was opened.\n\nReplace it with the table as the "
            "window shows it?");
  // Answering no leaves the other program's file alone, and the edit stays unsaved in the window.
  EXPECT_EQ(FileBytes(fixture.opened), other);
  EXPECT_EQ(fixture.title(), kMarkedTitle);

  fixture.frontEnd.AnswerReplace(true);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // The table shown, as it was opened with its one edit, not the one that replaced it.
  EXPECT_EQ(UnpackPak(fixture.opened).value(), Patched(SampleTable(), kRecord1 + 2, 5, 2));
  EXPECT_EQ(fixture.title(), kTitle);

  // Saved here, it is as this save left it: the next save asks nothing.
  fixture.frontEnd.AnswerForm({{"FrameCount", "6"}});
  fixture.logic.EditMenu_Click(EditCommand::EditCutScene);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // The count covers the whole test: one question answered no and one answered yes. This third
  // save adds none.
  EXPECT_EQ(fixture.frontEnd.replaceQuestions().size(), 2u);  // the two asked before
  EXPECT_EQ(UnpackPak(fixture.opened).value(), Patched(SampleTable(), kRecord1 + 2, 6, 2));

  // Every edit undone, the package saved is the one that was opened, byte for byte.
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  // Two edits were made, so two undos are needed, and they go back past both saves.
  fixture.logic.EditMenu_Click(EditCommand::Undo);
  fixture.logic.EditMenu_Click(EditCommand::Save);
  // The fixture packed the sample at level 9, so this is the opened package again, though another
  // file stood in its place in between.
  EXPECT_EQ(FileBytes(fixture.opened), PackageOf(SampleTable(), 9));
}

TEST(Editing, ANewTableGetsTheCutScenesGivenActorsAndEveryOtherOneEmptyInAPlaceOfItsOwn) {
  EditingFixture fixture;
  fixture.OpenFile("new.bin", std::nullopt);
  // Cut-scene 2 is left out between them, to see that it gets a place of its own without being
  // edited.
  for (const int number : {1, 3}) {
    fixture.Select(number);
    fixture.logic.EditMenu_Click(EditCommand::AddActor);
  }
  // Records in a new table share no bytes, so adding actors gives no reason to ask.
  EXPECT_TRUE(fixture.frontEnd.sharingQuestions().empty());
  fixture.logic.EditMenu_Click(EditCommand::Save);
  const Bytes saved = FileBytes(fixture.opened);
  const CutSceneTable table = TableReadFrom(saved, kPlainTableRecordCount);
  // The start and end of each record looked at so far, the end being one past its last byte.
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (int number = 1; number <= 44; ++number) {
    const CutSceneRecord& record = table.record(number);
    const bool given = number == 1 || number == 3;
    EXPECT_EQ(record.actorCount, given ? 1 : 0) << number;
    if (given) {
      EXPECT_EQ(record.actorEntries, (std::vector<ActorEntry>{{0, -1, 1}})) << number;
    }
    // Past the offset table, within the file, and no two records share a byte.
    const auto offset = static_cast<std::size_t>(table.entries[number - 1].recordOffset);
    const std::size_t end = offset + RecordByteLength(record);
    EXPECT_GE(offset, 360u) << number;
    EXPECT_LE(end, saved.size()) << number;
    for (const auto& [start, stop] : places) {
      // Each record is held against all earlier ones, so every pair is compared once. Records that
      // merely touch, one ending where the other starts, are allowed.
      EXPECT_TRUE(end <= start || offset >= stop) << number;
    }
    places.emplace_back(offset, end);
  }
  // The header of a new table is eight zero bytes. The length is given outright, since a literal
  // would end at its first zero.
  EXPECT_EQ(table.header, std::string(8, '\0'));
}

}  // namespace
}  // namespace quindle::testing
