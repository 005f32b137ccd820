/*
 * Runs "cutseq diff" as a separate process on pairs of small cut-scene tables and checks its text,
 * its JSON and its exit status: 0 for no difference, 1 for some, 2 for a failure. A base table is
 * built in memory, a change to it gives the second one, and both are written to a temporary folder
 * before the run. One list of cases feeds the text test and the JSON test, which holds the two
 * forms to the same differences. The expected lines contain file offsets and lengths that follow
 * from the order in which the base table is built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cutscene/table.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

using nlohmann::json;
using testing::CutseqRun;
using ::testing::HasSubstr;
using testing::Lines;
using testing::RunCutseq;
using testing::TableBuilder;
using testing::TempDir;
using testing::WriteFileBytes;

// Cut-scenes 2 to 44 share an Empty record at 360; cut-scene 1 comes last, at 384, so that it
// can grow. By default it has an actor of slot 3 and one without object, and the table ends
// at 424.
CutSceneRecord First() {
  CutSceneRecord record;
  // The count is set apart from the entries, so a change that adds or drops an actor has to adjust
  // both.
  record.actorCount = 2;
  record.frameCount = 120;
  record.values = {1, 2, 3, 12, 5};
  // The numbers are frameOffset, objectSlot and meshCount: {30, -1, 1} is printed as "frameOffset
  // 30, objectSlot -1, meshCount 1".
  record.actorEntries = {{0, 3, 2}, {30, -1, 1}};
  return record;
}

// The order of the calls fixes the offsets that the cases expect. The record without actors takes
// 360 to 384, which is 24 bytes; cut-scene 1 then takes 24 bytes and 8 for each of its two actors,
// 384 + 24 + 16 = 424. As it is appended last, a third actor moves only the end of the file, to
// 432, and leaves the other offsets alone.
TableBuilder Table(const CutSceneRecord& first = First()) {
  TableBuilder table;
  table.SetHeader("DIFFTEST");
  const std::int32_t empty = table.AppendRecord(2, CutSceneRecord{});
  // Cut-scene 2 got its entry from AppendRecord; the rest are pointed at the same record, so that
  // they add no bytes.
  for (int number = 3; number <= kTableEntryCount; ++number) table.SetEntry(number, empty);
  table.AppendRecord(1, first);
  return table;
}

// The bytes of the base table after change, which takes a CutSceneRecord&, has edited a fresh copy
// of cut-scene 1's record.
template <typename Change>
Bytes WithFirst(Change change) {
  CutSceneRecord first = First();
  change(first);
  return Table(first).bytes();
}

// Slot 3 names another object in game version 4 (packages) than in version 5 (plain tables).
std::string Objects() {
  testing::ObjectIdFileContent content;
  // The lists are indexed by game version less one, and a name's place in its list is its slot,
  // counted from 0. Slot 2 has the same name in both versions, so only slot 3 shows which
  // version's list was used.
  content.objectNames[4 - 1] = {"", "", "Paper Kite", "Mill Wheel"};
  content.objectNames[5 - 1] = {"", "", "Paper Kite", "Lantern Keeper"};
  return testing::ObjectIdFileBytes(content);
}

// Inside namespace quindle, plain testing means quindle::testing, so GoogleTest's own names need
// the leading colons here.
class DiffTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFileBytes(objects, Objects()); }

  // Runs cutseq diff on two files of the names given, holding a and b.
  CutseqRun Diff(const std::string& nameA, const Bytes& a, const std::string& nameB, const Bytes& b,
                 std::vector<std::string> options = {}) {
    // The two names must differ: with one name for both, the second write would replace the first
    // file. Both files are read again after the run, so each test that goes through here also
    // checks that the tool leaves its inputs as they were.
    WriteFileBytes(dir / nameA, a);
    WriteFileBytes(dir / nameB, b);
    std::vector<std::string> arguments{"diff", (dir / nameA).string(), (dir / nameB).string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    CutseqRun run = RunCutseq(arguments);
    EXPECT_EQ(testing::ReadBytes(dir / nameA), a) << "the tool changed its input";
    EXPECT_EQ(testing::ReadBytes(dir / nameB), b) << "the tool changed its input";
    return run;
  }

  // Declared before objects, whose path is built from it; members are initialised in the order of
  // their declaration.
  TempDir dir;
  std::filesystem::path objects = dir / "objects.dat";
};

// A pair of files with what the tool must report for it. Lines and kinds are compared whole and in
// order, and run in parallel: the kind at a position belongs to the line at that position.
struct DiffCase {
  const char* name;
  std::string fileA;
  Bytes a;
  std::string fileB;
  Bytes b;
  std::vector<std::string> lines;  // with --objects
  std::vector<std::string> kinds;  // of the JSON document's differences
};

// The case on uncovered bytes has to stay last, since the JSON test takes it from the back of the
// list.
std::vector<DiffCase> DiffCases() {
  const Bytes table = Table().bytes();
  // Serves two cases, as the second file where an actor is added and as the first where it is
  // removed.
  const Bytes grown = WithFirst([](CutSceneRecord& r) {
    r.actorCount = 3;
    r.actorEntries.push_back({60, 2, 4});
  });
  return {
      {"the header",
       "a.bin",
       table,
       "b.bin",
       Table().SetHeader("DIFF\tEST").bytes(),
       {R"(header "DIFFTEST" -> "DIFF\tEST")"},
       {"header"}},
      {"a package and its plain table",
       "cutseq.pak",
       testing::PackageOf(table),
       "cutseq.bin",
       table,
       {"recordCount 30 -> 44"},
       {"recordCount"}},
      {"fields of a record",
       "a.bin",
       table,
       "b.bin",
       WithFirst([](CutSceneRecord& r) {
         // The text labels values[3] as the sound track, while the JSON document names the field
         // plainly "values[3]".
         r.frameCount = -1;
         r.values[3] = 40;
       }),
       {"cut-scene 1: frameCount 120 -> -1", "cut-scene 1: values[3] (sound track) 12 -> 40"},
       {"field", "field"}},
      {"fields of an offset-table entry",
       "a.bin",
       table,
       "b.bin",
       Table().SetEntry(5, 360, 7).SetEntry(6, 384).bytes(),
       {"cut-scene 5: secondWord 0 -> 7", "cut-scene 6: recordOffset 360 -> 384",
        "cut-scene 6: became present (actorCount 0 -> 2)", "cut-scene 6: frameCount 0 -> 120",
        "cut-scene 6: values[0] 0 -> 1", "cut-scene 6: values[1] 0 -> 2",
        "cut-scene 6: values[2] 0 -> 3", "cut-scene 6: values[3] (sound track) 0 -> 12",
        "cut-scene 6: values[4] 0 -> 5",
        "cut-scene 6: actor 1 \"Lantern Keeper\" added: frameOffset 0, objectSlot 3, meshCount 2",
        "cut-scene 6: actor 2 \"None\" added: frameOffset 30, objectSlot -1, meshCount 1"},
       {"field", "field", "presence", "field", "field", "field", "field", "field", "field",
        "actorAdded", "actorAdded"}},
      {"a cut-scene that became Empty",
       "a.bin",
       table,
       "b.bin",
       WithFirst([](CutSceneRecord& r) { r.actorCount = 0; }),
       {"cut-scene 1: became Empty (actorCount 2 -> 0)",
        "cut-scene 1: actor 1 \"Lantern Keeper\" removed: frameOffset 0, objectSlot 3, meshCount 2",
        "cut-scene 1: actor 2 \"None\" removed: frameOffset 30, objectSlot -1, meshCount 1"},
       {"presence", "actorRemoved", "actorRemoved"}},
      {"an actor changed, named in each file's game version",
       "cutseq.pak",
       testing::PackageOf(table),
       "cutseq.bin",
       WithFirst([](CutSceneRecord& r) {
         // Slot 3 stays the same in this entry, yet its name depends on the file's version; the
         // line shows "Mill Wheel", the name in the package, which is the first file. In the next
         // entry the slot itself changes, so each side's name stands beside its slot instead.
         r.actorEntries[0].meshCount = 9;
         r.actorEntries[1].objectSlot = 3;
       }),
       {"recordCount 30 -> 44", "cut-scene 1: actor 1 \"Mill Wheel\" changed: meshCount 2 -> 9",
        "cut-scene 1: actor 2 changed: objectSlot -1 \"None\" -> 3 \"Lantern Keeper\""},
       {"recordCount", "actorChanged", "actorChanged"}},
      {"an actor added at the end",
       "a.bin",
       table,
       "b.bin",
       grown,
       {"cut-scene 1: actorCount 2 -> 3",
        "cut-scene 1: actor 3 \"Paper Kite\" added: frameOffset 60, objectSlot 2, meshCount 4",
        "fileLength 424 -> 432"},
       {"field", "actorAdded", "fileLength"}},
      {"an actor removed from the end",
       "a.bin",
       grown,
       "b.bin",
       table,
       {"cut-scene 1: actorCount 3 -> 2",
        "cut-scene 1: actor 3 \"Paper Kite\" removed: frameOffset 60, objectSlot 2, meshCount 4",
        "fileLength 432 -> 424"},
       {"field", "actorRemoved", "fileLength"}},
      {"bytes that no read covers",
       "a.bin",
       Table().Patch(424, Bytes{1, 2, 3, 4, 5}).bytes(),
       "b.bin",
       Table().Patch(424, Bytes{1, 0, 3, 0, 0}).Patch(440, Bytes{6}).bytes(),
       // Differing bytes near each other are one stretch, with how many of its bytes differ.
       {"fileLength 429 -> 441", "uncovered bytes 425..440 differ (15 of 16)"},
       {"fileLength", "uncoveredBytes"}},
  };
}

// The whole output is compared, so an extra line fails a case just as a missing one does.
TEST_F(DiffTest, EachKindOfDifferenceIsOneLineAndExitsWithOne) {
  for (const DiffCase& each : DiffCases()) {
    SCOPED_TRACE(each.name);
    const CutseqRun run =
        Diff(each.fileA, each.a, each.fileB, each.b, {"--objects", objects.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), each.lines);
  }
}

// Without --objects even slot -1 is printed as a bare number, not as "None".
TEST_F(DiffTest, WithoutObjectsActorsAreNotNamed) {
  const CutseqRun run =
      Diff("a.bin", Table().bytes(), "b.bin",
           WithFirst([](CutSceneRecord& r) { r.actorEntries[0].objectSlot = -1; }));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "cut-scene 1: actor 1 changed: objectSlot 3 -> -1\n");
}

TEST_F(DiffTest, JsonHoldsTheSameDifferencesAsTheText) {
  for (const DiffCase& each : DiffCases()) {
    SCOPED_TRACE(each.name);
    // Run without --objects, unlike the text test: the kinds of the differences do not depend on
    // the names.
    const CutseqRun run = Diff(each.fileA, each.a, each.fileB, each.b, {"--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const json document = json::parse(run.out);
    std::vector<std::string> kinds;
    for (const json& difference : document.at("differences"))
      kinds.push_back(difference.at("kind"));
    EXPECT_EQ(kinds, each.kinds);
  }
  // A stretch of uncovered bytes holds its range and how many of its bytes differ.
  const std::vector<DiffCase> cases = DiffCases();
  const DiffCase& uncovered = cases.back();
  // Guards the use of back() above against a case added behind it. The std::string makes this a
  // comparison of characters, not of pointers.
  ASSERT_EQ(uncovered.name, std::string("bytes that no read covers"));
  const CutseqRun run =
      Diff(uncovered.fileA, uncovered.a, uncovered.fileB, uncovered.b, {"--json"});
  // Index 1, because the fileLength difference (429 -> 441) comes first. From 425 to 440 are 16
  // bytes: 425, 427 and 428 differ in value, 429 to 440 exist only in the second file, and 426
  // holds 3 in both, which leaves 15.
  EXPECT_EQ(json::parse(run.out).at("differences").at(1),
            json({{"kind", "uncoveredBytes"}, {"first", 425}, {"last", 440}, {"differing", 15}}));
}

TEST_F(DiffTest, JsonGivesBothValuesOfEachDifference) {
  CutSceneRecord first = First();
  first.values[3] = 40;
  first.actorEntries[0].objectSlot = 2;
  // Count and entry go together, so the table loses one actor of 8 bytes and ends at 416, not 424.
  first.actorCount = 1;
  first.actorEntries.pop_back();
  const CutseqRun run = Diff("cutseq.pak", testing::PackageOf(Table().bytes()), "cutseq.bin",
                             Table(first).SetHeader("NEWHEAD\xE9").bytes(),
                             {"--json", "--objects", objects.string()});
  ASSERT_EQ(run.exitCode, 1) << run.err;
  // The index counts from 0 where the text counts actors from 1, and the header's byte 0xE9 must
  // arrive as the character U+00E9. The package's fileLength is 424, that of the table it holds.
  const json expected = json::parse(R"({"differences": [
    {"kind": "header", "a": "DIFFTEST", "b": "NEWHEAD\u00e9"},
    {"kind": "recordCount", "a": 30, "b": 44},
    {"kind": "field", "cutScene": 1, "field": "actorCount", "a": 2, "b": 1},
    {"kind": "field", "cutScene": 1, "field": "values[3]", "a": 12, "b": 40},
    {"kind": "actorChanged", "cutScene": 1, "index": 0,
     "a": {"frameOffset": 0, "objectSlot": 3, "meshCount": 2, "row": "Mill Wheel"},
     "b": {"frameOffset": 0, "objectSlot": 2, "meshCount": 2, "row": "Paper Kite"}},
    {"kind": "actorRemoved", "cutScene": 1, "index": 1,
     "a": {"frameOffset": 30, "objectSlot": -1, "meshCount": 1, "row": "None"}},
    {"kind": "fileLength", "a": 424, "b": 416}
  ]})");
  // Parsed documents are compared, so spacing and the order of keys do not matter, but the order
  // of the differences does.
  EXPECT_EQ(json::parse(run.out), expected);
}

TEST_F(DiffTest, TheSameTablesPrintNothingAndExitWithZero) {
  // The byte at 500 lies beyond the last record, which ends at 424; being equal in both files, it
  // must not be reported.
  const Bytes table = Table().Patch(500, Bytes{9}).bytes();
  const CutseqRun text = Diff("a.bin", table, "b.bin", table, {"--objects", objects.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "");
  const CutseqRun document = Diff("a.bin", table, "b.bin", table, {"--json"});
  EXPECT_EQ(document.exitCode, 0) << document.err;
  EXPECT_EQ(json::parse(document.out), json::parse(R"({"differences": []})"));
}

// A file that cannot be read ends with 2, as a wrong command line does, since 1 says that the
// two differ.
TEST_F(DiffTest, AFailureExitsWithTwoAndOneLine) {
  const Bytes table = Table().bytes();
  WriteFileBytes(dir / "a.bin", table);
  WriteFileBytes(dir / "negative.bin", Table().SetEntry(3, -8).bytes());
  // Only four bytes long. Its case expects just the path in the message and leaves the wording
  // open.
  WriteFileBytes(dir / "short.pak", Bytes{1, 0, 0, 0});
  const std::string a = (dir / "a.bin").string();
  const std::string missing = (dir / "none.bin").string();
  const struct {
    std::vector<std::string> arguments;
    std::string error;  // the line on standard error, or a part of it
  } cases[] = {
      {{"diff", missing, a}, "cutseq: cannot open " + missing + ": no such file"},
      {{"diff", a, missing}, "cutseq: cannot open " + missing + ": no such file"},
      {{"diff", a, (dir / "negative.bin").string()},
       "cutseq: " + (dir / "negative.bin").string() +
           ": cut-scene 3 has a negative record offset (-8)"},
      {{"diff", (dir / "short.pak").string(), a}, (dir / "short.pak").string()},
      {{"diff", a, a, "--objects", (dir / "none.dat").string()},
       "cutseq: LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {{"diff", a}, "cutseq: B is required (cutseq diff --help shows the usage)"},
      {{"diff", "-", "-"},
       "cutseq: B: standard input can be read only once, and A is read from it already (cutseq "
       "diff --help shows the usage)"},
      {{"diff", a, "-", "--objects", "-"},
       "cutseq: --objects: standard input can be read only once, and the cut-scene file is read "
       "from it already (cutseq diff --help shows the usage)"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each.arguments));
    // Called directly, not through Diff, because these command lines include missing files and
    // missing arguments.
    const CutseqRun run = RunCutseq(each.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, ::testing::StartsWith("cutseq: "));
    EXPECT_THAT(run.err, HasSubstr(each.error));
  }
  EXPECT_EQ(testing::ReadBytes(dir / "a.bin"), table);
}

TEST_F(DiffTest, HelpSaysWhatEachExitStatusMeans) {
  const CutseqRun help = RunCutseq({"diff", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The help is wrapped at 80 columns: its footer reads on across the line ends.
  std::string footer = help.out;
  // With the line ends turned into spaces, the sentence is found wherever the wrapping breaks it.
  std::replace(footer.begin(), footer.end(), '\n', ' ');
  EXPECT_THAT(footer, HasSubstr("Exits with 0 when the two are the same, 1 when they differ, and "
                                "2 when a file cannot be read"));
  EXPECT_THAT(RunCutseq({"--help"}).out, HasSubstr("  diff "));
}

TEST_F(DiffTest, StandardInputIsOneOfTheTwo) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows runner gives the program no piped standard input";
#endif
  const Bytes table = Table().bytes();
  WriteFileBytes(dir / "b.bin", table);
  const std::string b = (dir / "b.bin").string();
  const std::string piped(table.begin(), table.end());
  // Standard input stands for A here and for B in the run below, so both positions are covered.
  EXPECT_EQ(RunCutseq({"diff", "-", b}, {.pipedInput = piped}).exitCode, 0);

  const Bytes negative = Table().SetEntry(3, -8).bytes();
  const CutseqRun failed =
      RunCutseq({"diff", b, "-"}, {.pipedInput = std::string(negative.begin(), negative.end())});
  EXPECT_EQ(failed.exitCode, 2);
  // The message says "standard input" where it would otherwise give the file's path.
  EXPECT_EQ(failed.err, "cutseq: standard input: cut-scene 3 has a negative record offset (-8)\n");
}

}  // namespace
}  // namespace quindle
