// Random edits made through the window's logic, as a user makes them, with fixed seeds: saved,
// the file lists with "cutseq list --json" as exactly those edits; every one of them undone and
// saved, the file is its original bytes. On odd tables, each edit saved changes only what the
// user edited and what the question named, judged from the saved bytes alone.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cutseq.h"
#include "common/little_endian.h"
#include "cutscene/pak.h"
#include "fuzz/edit_rule.h"
#include "tests/viewer/viewer_fixture.h"
#include "testsupport/table_fixtures.h"

namespace quindle::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives the window's editing logic with seeded random commands and judges the result from the
// saved files. The first test makes each edit twice, through the menu of the window and in a Model
// holding plain records, then compares the model with the JSON listing of the saved file, undoes
// everything and compares bytes. The second test saves after each edit and gives the table bytes
// before and after to edit_rule, with an allowance built from the edit and from the question that
// was asked. Listings and byte comparisons read the disk, so each needs a Save before it.
json ListJson(const fs::path& file) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCutseq(
      std::vector<std::string>{"cutseq", "list", Utf8FromPath(file), "--json"}, out, err);
  // A failing status is only recorded, with the text sent to err. Parsing goes on, and throws if
  // the output is not JSON.
  EXPECT_EQ(status, 0) << err.str();
  return json::parse(out.str());
}

// The records that the window should show, and the edits as a user made them, undone and done
// again as the window keeps them.
class Model {
 public:
  // The braces make one state of the whole list: states_[0] is the table as opened, and done_
  // starts there.
  explicit Model(std::vector<CutSceneRecord> records) : states_{std::move(records)} {}

  const std::vector<CutSceneRecord>& records() const { return states_[done_]; }
  // Returned by value, so that a step can alter its copy as the expected record and hand it to
  // Change afterwards.
  CutSceneRecord record(int number) const { return records()[number - 1]; }

  // A change of cut-scene number's record; one that changes nothing is no edit.
  void Change(int number, const CutSceneRecord& record) {
    // Returning here also keeps the undone states, so an edit that changes nothing leaves Redo
    // possible.
    if (records()[number - 1] == record) return;
    std::vector<CutSceneRecord> next = records();
    next[number - 1] = record;
    // A new edit drops the states that were undone. With four states and done_ 1, two are kept,
    // the new one becomes states_[2] and done_ becomes 2.
    states_.resize(done_ + 1);
    states_.push_back(std::move(next));
    ++done_;
  }
  // Only the index moves, and the state left behind stays for Redo. At the opened table it returns
  // false and changes nothing.
  bool Undo() { return done_ > 0 ? (--done_, true) : false; }
  bool Redo() { return done_ + 1 < states_.size() ? (++done_, true) : false; }

 private:
  // Holds at least the opened table, and done_ stays below its size, so records() has a state to
  // return.
  std::vector<std::vector<CutSceneRecord>> states_;
  std::size_t done_ = 0;
};

// The texts of a form with some changed, by field name.
std::vector<std::string> Answered(const EditForm& form,
                                  const std::map<std::string, std::string>& changed) {
  // One text for each field, in the form's own order. A name in changed that the form lacks is
  // passed over without notice.
  std::vector<std::string> texts;
  for (const FormField& field : form.fields) {
    const auto found = changed.find(field.name);
    texts.push_back(found != changed.end() ? found->second : field.text);
  }
  return texts;
}

// One opened window with its file, plain or packed. Editing is allowed and the object names are in
// place before Form_Load, which takes the file path laid ready by Answer.
struct EditingRun {
  explicit EditingRun(bool package) {
    fixture.logic.AllowEditing(fixture.frontEnd);
    fixture.UseSampleObjectIds();
    original = SampleTable(44, 3).bytes();
    opened = package ? fixture.WriteData("cutseq.pak", PackageOf(original, 9))
                     : fixture.WriteData("cutseq.bin", original);
    fixture.frontEnd.Answer(opened);
    // An ASSERT returns from its function, which a constructor cannot do, so a failed load is
    // recorded and the run continues.
    EXPECT_EQ(fixture.logic.Form_Load(), LoadOutcome::Shown);
    recordCount = package ? 30 : 44;
    version = package ? 4 : 5;
  }

  ViewerFixture fixture;
  // The plain table's bytes even when the opened file is a package, so the starting records can be
  // read from it in both cases.
  Bytes original;
  fs::path opened;
  int recordCount = 44;
  int version = 5;
};

// Each of the 20 runs makes 60 random steps. A step that has nothing to act on is skipped, and the
// others go to the window and to the model alike.
TEST(EditingProperty, RandomEditsAndASaveListAsExactlyThoseEditsAndUndoneAllGiveTheOriginal) {
  for (const bool package : {false, true}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(package ? "package" : "table") + ", seed " + std::to_string(seed));
      EditingRun run(package);
      ViewerFixture& window = run.fixture;
      const json listedBefore = ListJson(run.opened);
      std::vector<CutSceneRecord> start;
      {
        const MemoryFile file(run.original);
        CutSceneTable table;
        // The starting records are read from the bytes, not taken from the window, so the model
        // does not depend on what it is meant to check.
        ASSERT_TRUE(ReadCutSceneRecords(file, run.recordCount, table));
        start.assign(table.records.begin(), table.records.begin() + run.recordCount);
      }
      Model model(start);
      // The standard fixes this generator's sequence, and plain remainders are used instead of a
      // library's distributions, so a seed gives the same steps on each platform.
      std::mt19937 random(seed);
      // Gives 0 to count - 1. The count must be above 0, which is why the steps look for an empty
      // actor list before they call it.
      const auto any = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
      };
      std::optional<int> cutScene;  // as the window selects them, from 1 and from 0
      std::optional<int> actor;
      // Takes the selection over from the window after a command that may move it. List rows count
      // from 0 and cut-scenes from 1, so row 4 is cut-scene 5.
      const auto followWindow = [&] {
        const std::optional<int> row = window.frontEnd.selected(Control::CutSceneList);
        cutScene = row ? std::optional<int>(*row + 1) : std::nullopt;
        actor = window.frontEnd.selected(Control::Actors);
      };

      for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int kind = any(10);
        // The first step selects a cut-scene whatever kind was drawn, since every other kind needs
        // one.
        if (kind == 0 || !cutScene) {
          cutScene = any(run.recordCount) + 1;
          // A newly chosen cut-scene has no selected actor. A stale index here would make later
          // actor steps expect edits that the window does not make.
          actor.reset();
          window.logic.CutSceneList_Click(*cutScene - 1);
          continue;
        }
        CutSceneRecord record = model.record(*cutScene);
        const auto actors = static_cast<int>(record.actorEntries.size());
        if (kind == 1) {
          if (actors == 0) continue;
          actor = any(actors);
          window.logic.Actors_Click(*actor);
        } else if (kind == 2) {
          // The cast keeps the low 16 bits, so negative counts occur too: 40000 becomes -25536.
          const auto frames = static_cast<std::int16_t>(random());
          const auto sound = static_cast<std::int32_t>(random());
          record.frameCount = frames;
          // The form shows values[3] under the name SoundTrack.
          record.values[3] = sound;
          window.frontEnd.AnswerForm([&](const EditForm& form) {
            return std::optional(Answered(form, {{"FrameCount", std::to_string(frames)},
                                                 {"SoundTrack", std::to_string(sound)}}));
          });
          window.logic.EditMenu_Click(EditCommand::EditCutScene);
          model.Change(*cutScene, record);
        } else if (kind == 3) {
          if (!actor) continue;
          // An object by name, by slot number or none, a mesh count and a frame offset.
          const char* names[] = {"Lara", "Guerard", "Last"};
          const std::int16_t namedSlots[] = {0, 1, 500};
          const int choice = any(5);
          std::string object;
          std::int16_t slot = 0;
          if (choice < 3) {
            object = names[choice] + std::to_string(run.version);
            slot = namedSlots[choice];
          } else if (choice == 3) {
            // Slots from -100 to 1099, so numbers with and without a name are both typed.
            slot = static_cast<std::int16_t>(any(1200) - 100);
            object = std::to_string(slot);
          } else {
            object = "None";
            slot = -1;
          }
          // Version 5's name for slot 1 has an accented letter, stored as the single byte E9,
          // where version 4's has a plain e.
          if (run.version == 5 && choice == 1) object = "Gu\xe9rard5";
          const auto meshes = static_cast<std::int16_t>(random());
          const auto offset = static_cast<std::int32_t>(random());
          ActorEntry& entry = record.actorEntries[static_cast<std::size_t>(*actor)];
          entry = {offset, slot, meshes};
          window.frontEnd.AnswerForm([&](const EditForm& form) {
            return std::optional(Answered(form, {{"Object", object},
                                                 {"MeshCount", std::to_string(meshes)},
                                                 {"FrameOffset", std::to_string(offset)}}));
          });
          window.logic.EditMenu_Click(EditCommand::EditActor);
          model.Change(*cutScene, record);
        } else if (kind == 4) {
          // The window adds no actor to a cut-scene that has 99, so the model must not add one
          // either.
          if (actors >= 99) continue;
          // The new actor goes right after the selected one, or to the end: with three actors,
          // index 2 if actor 1 is selected and index 3 if none is.
          const auto at = static_cast<std::size_t>(actor ? *actor + 1 : actors);
          record.actorEntries.insert(record.actorEntries.begin() + static_cast<std::ptrdiff_t>(at),
                                     ActorEntry{0, -1, 1});
          // The count is stored apart from the list, and the listing is compared on both, so they
          // change together.
          ++record.actorCount;
          window.logic.EditMenu_Click(EditCommand::AddActor);
          model.Change(*cutScene, record);
          followWindow();
        } else if (kind == 5) {
          if (!actor) continue;
          record.actorEntries.erase(record.actorEntries.begin() + *actor);
          --record.actorCount;
          window.logic.EditMenu_Click(EditCommand::RemoveActor);
          model.Change(*cutScene, record);
          followWindow();
        } else if (kind == 6) {
          if (!actor) continue;
          const bool up = random() % 2 == 0;
          const int other = up ? *actor - 1 : *actor + 1;
          // The first actor cannot go up nor the last one down, so there is no swap to expect.
          if (other < 0 || other >= actors) continue;
          std::swap(record.actorEntries[static_cast<std::size_t>(*actor)],
                    record.actorEntries[static_cast<std::size_t>(other)]);
          window.logic.EditMenu_Click(up ? EditCommand::MoveActorUp : EditCommand::MoveActorDown);
          model.Change(*cutScene, record);
          followWindow();
        } else if (kind == 7 || kind == 8) {
          const bool undo = kind == 7;
          // The model moves first. Its answer says whether the window, not yet clicked, should
          // show the command enabled.
          const bool did = undo ? model.Undo() : model.Redo();
          EXPECT_EQ(window.frontEnd.commandEnabled(undo ? EditCommand::Undo : EditCommand::Redo),
                    did);
          // Sent even when disabled, in which case the window must do nothing, as the model did.
          window.logic.EditMenu_Click(undo ? EditCommand::Undo : EditCommand::Redo);
          // Undo and redo may show another cut-scene, the one that changes, so the selection is
          // read again.
          if (did) followWindow();
        } else {
          // Saves fall among the edits, and the undoing at the end must still get past them to the
          // opened table.
          window.logic.EditMenu_Click(EditCommand::Save);
        }
        // What the window shows is the model's record.
        if (cutScene) {
          EXPECT_EQ(window.frontEnd.rows(Control::Actors).size(),
                    model.record(*cutScene).actorEntries.size());
        }
      }

      window.logic.EditMenu_Click(EditCommand::Save);
      const json listed = ListJson(run.opened);
      EXPECT_EQ(listed["kind"], listedBefore["kind"]);
      EXPECT_EQ(listed["header"], listedBefore["header"]);
      EXPECT_EQ(listed["uncovered"], listedBefore["uncovered"]);
      // Stops the run on a wrong count, since the loop below indexes the list without a check.
      ASSERT_EQ(listed["records"].size(), static_cast<std::size_t>(run.recordCount));
      for (int number = 1; number <= run.recordCount; ++number) {
        SCOPED_TRACE("cut-scene " + std::to_string(number));
        const json& each = listed["records"][static_cast<std::size_t>(number - 1)];
        const CutSceneRecord expected = model.record(number);
        EXPECT_EQ(each["actorCount"], expected.actorCount);
        EXPECT_EQ(each["frameCount"], expected.frameCount);
        EXPECT_EQ(each["values"], json(expected.values));
        ASSERT_EQ(each["actors"].size(), expected.actorEntries.size());
        for (std::size_t i = 0; i < expected.actorEntries.size(); ++i) {
          EXPECT_EQ(each["actors"][i]["frameOffset"], expected.actorEntries[i].frameOffset);
          EXPECT_EQ(each["actors"][i]["objectSlot"], expected.actorEntries[i].objectSlot);
          EXPECT_EQ(each["actors"][i]["meshCount"], expected.actorEntries[i].meshCount);
        }
        // Edits may give a record a new offset, but the other word of its entry has to stay.
        EXPECT_EQ(listed["entries"][static_cast<std::size_t>(number - 1)]["secondWord"],
                  listedBefore["entries"][static_cast<std::size_t>(number - 1)]["secondWord"]);
      }

      // Goes on until the window itself disables Undo, so its history has to lead back to the
      // opened table without help from the model.
      while (window.frontEnd.commandEnabled(EditCommand::Undo)) {
        window.logic.EditMenu_Click(EditCommand::Undo);
      }
      window.logic.EditMenu_Click(EditCommand::Save);
      const std::string saved = ReadFileBytes(run.opened);
      if (package) {
        // The whole package is compared, packed bytes included. It was written at level 9, so the
        // same call gives the expected file.
        EXPECT_EQ(saved, AsText(PackageOf(run.original, 9)));
      } else {
        EXPECT_EQ(saved, AsText(run.original));
      }
      EXPECT_FALSE(window.logic.hasUnsavedChanges());
    }
  }
}

// The numbers a question names, single or as ranges ("4, 7 to 9 and 12"), and whether it names
// the header.
struct Named {
  std::vector<int> numbers;
  bool header = false;
};

// Traced on "4, 7 to 9 and 12": 4 and 7 are taken, "to" opens a range, 9 adds 8 and 9, "and"
// closes it, and 12 is taken alone. Any bare number counts, so "give cut-scene 6 a copy" names 6,
// while "6's" does not.
Named NamedIn(const std::string& text) {
  Named named;
  named.header = text.find("the header") != std::string::npos;
  std::istringstream words(text);
  std::string word;
  std::optional<int> last;
  bool range = false;
  while (words >> word) {
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
    if (word == "to" && last) {
      range = true;
      continue;
    }
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) {
      // Another word ends a range that "to" began: in "all to the new place", "to" opens one and
      // "the" drops it.
      range = false;
      continue;
    }
    // Six digits at most, so that stoi cannot overflow.
    const int number = std::stoi(word.substr(0, 6));
    if (range && last) {
      // Starts one past the last number, which was already taken when it was read.
      for (int each = *last + 1; each <= number; ++each) named.numbers.push_back(each);
    } else {
      named.numbers.push_back(number);
    }
    last = number;
    range = false;
  }
  return named;
}

// The table's bytes that a saved file holds: a package's unpacked.
SparseBytes SavedTable(const fs::path& file, bool package) {
  const std::string content = ReadFileBytes(file);
  Bytes bytes(content.begin(), content.end());
  if (package) bytes = UnpackPak(MemoryFile(bytes)).value();
  // Taken before the bytes are moved away, as a vector moved from has no size to rely on.
  const std::uint64_t length = bytes.size();
  return {length, {{0, std::move(bytes)}}};
}

// Each step makes one edit, saves it and compares the table's bytes before and after. What was
// expected is read from the bytes before the edit, not from the window.
TEST(EditingProperty, OnOddTablesEachSavedEditChangesOnlyWhatWasEditedOrNamed) {
  std::vector<NamedTable> tables = OddTables();
  // A table whose every entry points at its end.
  Bytes atTheEnd(360, 0);
  for (int number = 1; number <= 44; ++number) {
    // Entries are 8 bytes each after an 8-byte header, so 44 of them end at 8 + 8 * 44 = 360. That
    // is the length of this table, and no byte is left for a record.
    little_endian::PutInt32(atTheEnd, 8 + 8 * static_cast<std::size_t>(number - 1), 360);
  }
  tables.push_back({"every entry at the end", atTheEnd});
  const auto nameOf = [](int version, int choice) {
    return std::string(choice == 0 ? "Lara" : "Last") + std::to_string(version);
  };
  for (const NamedTable& odd : tables) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(odd.name + ", seed " + std::to_string(seed));
      // Seeds 2 and 4 pack the table too, unless it is empty. A table marked packageOnly is packed
      // for every seed.
      const bool package = odd.packageOnly || (seed % 2 == 0 && !odd.bytes.empty());
      const int recordCount = package ? kPackageRecordCount : kPlainTableRecordCount;
      ViewerFixture window;
      window.logic.AllowEditing(window.frontEnd);
      window.UseSampleObjectIds();
      const fs::path opened = package ? window.WriteData("odd.pak", PackageOf(odd.bytes, 9))
                                      : window.WriteData("odd.bin", odd.bytes);
      window.frontEnd.Answer(opened);
      ASSERT_EQ(window.logic.Form_Load(), LoadOutcome::Shown);
      SparseBytes before{odd.bytes.size(), {{0, odd.bytes}}};
      std::mt19937 random(seed);
      for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int number = static_cast<int>(random() % static_cast<unsigned>(recordCount)) + 1;
        window.logic.CutSceneList_Click(number - 1);
        const edit_rule::Reading reading = edit_rule::Read(edit_rule::Content(before), recordCount);
        CutSceneRecord typed = reading.records[static_cast<std::size_t>(number - 1)];
        const std::size_t actors = typed.actorEntries.size();
        const unsigned kind = random() % 4;
        // Half of the values are 0 to 6, and the others use all 32 bits.
        const auto value = static_cast<std::int32_t>(random() % 2 == 0 ? random() % 7 : random());
        // The question, where one is asked, is answered at random.
        const auto answer = static_cast<SharingAnswer>(random() % 3);
        window.frontEnd.AnswerSharing(answer);
        // The number of questions so far. A larger number after the command means that this step
        // asked one.
        const std::size_t asked = window.frontEnd.sharingQuestions().size();
        if (kind == 0) {
          typed.frameCount = static_cast<std::int16_t>(value);
          window.frontEnd.AnswerForm([&](const EditForm& form) {
            return std::optional(
                Answered(form, {{"FrameCount", std::to_string(typed.frameCount)}}));
          });
          window.logic.EditMenu_Click(EditCommand::EditCutScene);
        } else if (kind == 1 && actors > 0) {
          const std::size_t index = random() % actors;
          window.logic.Actors_Click(static_cast<int>(index));
          const int choice = static_cast<int>(random() % 2);
          typed.actorEntries[index] = {value, static_cast<std::int16_t>(choice == 0 ? 0 : 500), 2};
          const std::string object = nameOf(package ? 4 : 5, choice);
          window.frontEnd.AnswerForm([&](const EditForm& form) {
            return std::optional(Answered(
                form,
                {{"Object", object}, {"MeshCount", "2"}, {"FrameOffset", std::to_string(value)}}));
          });
          window.logic.EditMenu_Click(EditCommand::EditActor);
        } else if (kind == 2 && typed.actorCount >= 0 && typed.actorCount < 99) {
          typed.actorEntries.push_back({0, -1, 1});
          ++typed.actorCount;
          window.logic.EditMenu_Click(EditCommand::AddActor);
        } else if (kind == 3 && actors > 0) {
          // The last actor is clicked so that the window removes the same one that pop_back takes
          // from the expected record.
          window.logic.Actors_Click(static_cast<int>(actors - 1));
          typed.actorEntries.pop_back();
          --typed.actorCount;
          window.logic.EditMenu_Click(EditCommand::RemoveActor);
        } else {
          // The command does not suit this record. The answer laid ready is dropped, or a later
          // step's question would get it.
          window.frontEnd.ForgetSharingAnswers();
          continue;
        }
        std::optional<std::string> question;
        if (window.frontEnd.sharingQuestions().size() > asked) {
          question = window.frontEnd.sharingQuestions().back().text;
        } else {
          window.frontEnd.ForgetSharingAnswers();
        }
        window.logic.EditMenu_Click(EditCommand::Save);
        const SparseBytes after = SavedTable(opened, package);
        if (FlatBytes(after) == FlatBytes(before)) continue;  // refused, cancelled or no change
        edit_rule::Allowance allowed;
        allowed.number = number;
        allowed.typed = typed;
        // A table under 360 bytes has no room for the header and all 44 entries, so the allowance
        // notes that the edit had to lay them out.
        allowed.laidOut = before.length < 360;
        const edit_rule::Reading now = edit_rule::Read(edit_rule::Content(after), recordCount);
        // The edited cut-scene may get a new offset without any question, so its own entry is
        // allowed whenever its offset differs.
        if (now.entries[number - 1].recordOffset != reading.entries[number - 1].recordOffset) {
          allowed.movedEntries.push_back(number);
        }
        // Only the answer to change them together lets other cut-scenes differ. After an own copy,
        // the named ones must read as before.
        if (question && answer == SharingAnswer::Together) {
          const Named named = NamedIn(*question);
          // The text names cut-scenes and offset table entries alike by number, and NamedIn does
          // not tell them apart, so each number is allowed as both.
          allowed.cutScenes = named.numbers;
          allowed.entries = named.numbers;
          allowed.movedEntries.insert(allowed.movedEntries.end(), named.numbers.begin(),
                                      named.numbers.end());
          allowed.header = named.header;
        }
        for (const std::string& breach : edit_rule::Breaches(before, after, recordCount, allowed)) {
          ADD_FAILURE() << breach;
        }
        // The next step is judged against this saved table. Steps that changed no byte leave it as
        // it is.
        before = after;
      }
    }
  }
}

}  // namespace
}  // namespace quindle::testing
