/*
 * Runs cutseq's list command on small cut-scene tables and checks its text, JSON, exit code and
 * error output. BrowsingTable and BrowsingObjects build the bytes of a table and of an object-ID
 * file. A test writes the table into the fixture's temporary folder, runs the command through List
 * or ListJson and compares the result with the values that went into the builder. The object-ID
 * file is on disk before a test body starts, but it has an effect only when a test passes it with
 * --objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

using nlohmann::json;
using testing::CutseqRun;
using testing::Lines;
using testing::RunCutseq;
using testing::TableBuilder;
using testing::TempDir;
using testing::WriteFileBytes;

// Cut-scene 1 has an actor without object and one of slot 3; cut-scene 2 is empty; cut-scene 3
// claims 150 actors, which are not read. Every further entry points at cut-scene 2's record.
TableBuilder BrowsingTable(std::string_view header) {
  // Order matters here. The three records are appended first, then entries 4 to 44 are pointed at
  // record 2's offset, so 44 entries share three records and cut-scenes 4 to 44 must list just as
  // cut-scene 2 does.
  TableBuilder table;
  table.SetHeader(header);
  CutSceneRecord first;
  first.actorCount = 2;
  first.frameCount = 120;
  // The fourth value is the one that the listing shows as SoundTrack: 12 here, -1 in the empty
  // record, and 0 in cut-scene 3, which sets no values.
  first.values = {1, 2, 3, 12, 5};
  first.actorEntries = {{250, -1, 2}, {-40, 3, -1}};
  table.AppendRecord(1, first);
  CutSceneRecord empty;
  empty.frameCount = -5;
  empty.values = {0, 0, 0, -1, 0};
  const std::int32_t emptyOffset = table.AppendRecord(2, empty);
  CutSceneRecord crowded;
  crowded.actorCount = 150;
  crowded.frameCount = 7;
  table.AppendRecord(3, crowded);
  for (int number = 4; number <= kTableEntryCount; ++number) table.SetEntry(number, emptyOffset);
  // Rewrites entry 1 with the offset it already has, so that its second word becomes all ones. The
  // JSON test expects 4294967295 there, so a signed reading that gives -1 fails.
  table.SetEntry(1, table.RecordOffset(1), 0xFFFFFFFFu);
  return table;
}

// Slot 3 is named differently in game versions 4 and 5.
std::string BrowsingObjects() {
  testing::ObjectIdFileContent content;
  // Names are indexed by game version minus one, then by slot, so the fourth name is slot 3, the
  // slot that cut-scene 1's second actor uses.
  content.objectNames[4 - 1] = {"a", "b", "c", "Mill Wheel"};
  content.objectNames[5 - 1] = {"a", "b", "c", "Lantern Keeper"};
  return testing::ObjectIdFileBytes(content);
}

class ListTest : public ::testing::Test {
 protected:
  CutseqRun List(const std::filesystem::path& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"list", file.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunCutseq(arguments);
  }
  // Adds --json to its own copy of the extra arguments and parses the output. The exit code is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value; after a
  // failed run the parser throws on output that is not JSON, and that fails the test as well.
  json ListJson(const std::filesystem::path& file, std::vector<std::string> extra = {}) {
    extra.push_back("--json");
    const CutseqRun run = List(file, extra);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
  }

  // Must stay declared before objects, whose initializer builds its path from this folder; members
  // are initialized in the order of their declaration.
  TempDir dir;
  std::filesystem::path objects = dir / "objects.dat";
  void SetUp() override { WriteFileBytes(objects, BrowsingObjects()); }
};

TEST_F(ListTest, TextShowsEachRowWithItsCaptionsAndActorsBeneath) {
  const auto table = dir / "cutseq.bin";
  // The explicit length of 8 keeps the zero byte inside the header. Without it the view would end
  // after "HD". The eight bytes also cover a control character, a tab, a quote and a backslash,
  // each of which the text must show escaped.
  WriteFileBytes(table, BrowsingTable(std::string_view("HD\0R\x01\t\"\\", 8)).bytes());
  const CutseqRun run = List(table, {"--objects", objects.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  // Two opening lines, one line for each of the 44 records, and the two actor lines of cut-scene
  // 1. Cut-scene 3 claims 150 actors but adds no actor lines.
  ASSERT_EQ(lines.size(), 2u + 44u + 2u);
  EXPECT_EQ(lines[0], table.string() + ": plain table, game version 5, 44 records");
  EXPECT_EQ(lines[1], R"(header "HD\0R\x01\t\"\\")");
  EXPECT_EQ(lines[2], "CutScene 1   2 items     120 frames  SoundTrack 12");
  EXPECT_EQ(lines[3], "    slot -1  \"None\"             2   FrameOffset 250");
  // A negative number puts its minus sign where a positive one has a blank, hence "FrameOffset-40"
  // beside "FrameOffset 250". The name is the version 5 one, because a plain table counts as game
  // version 5.
  EXPECT_EQ(lines[4], "    slot 3   \"Lantern Keeper\"  -1   FrameOffset-40");
  EXPECT_EQ(lines[5], "Empty        0 items    -5 frames    SoundTrack-1");
  EXPECT_EQ(lines[6], "CutScene 3   150 items   7 frames    SoundTrack 0");
  EXPECT_EQ(lines.back(), "Empty        0 items    -5 frames    SoundTrack-1");
}

// Slot -1 reads "None" without any object-ID file, since it stands for no object. Slot 3 needs the
// file to be named: without it the text says so and the JSON row is null, which keeps it apart
// from an empty name.
TEST_F(ListTest, WithoutObjectFileOnlySlotMinusOneHasARow) {
  const auto table = dir / "cutseq.bin";
  WriteFileBytes(table, BrowsingTable("HEADER01").bytes());
  const auto lines = Lines(List(table).out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "    slot -1  \"None\"             2   FrameOffset 250");
  EXPECT_EQ(lines[4], "    slot 3   (no object file)  -1   FrameOffset-40");

  const json listing = ListJson(table);
  const json& actors = listing["records"][0]["actors"];
  ASSERT_EQ(actors.size(), 2u);
  EXPECT_EQ(actors[0]["view"]["row"], "None");
  EXPECT_TRUE(actors[1]["view"]["row"].is_null());
}

TEST_F(ListTest, JsonHoldsTheWholeTableWithTheViewersTexts) {
  const auto table = dir / "cutseq.bin";
  WriteFileBytes(table, BrowsingTable("HEADER01").bytes());
  const json listing = ListJson(table, {"--objects", objects.string()});

  EXPECT_EQ(listing["kind"], "table");
  EXPECT_EQ(listing["gameVersion"], 5);
  EXPECT_EQ(listing["recordCount"], 44);
  EXPECT_EQ(listing["header"], "HEADER01");
  ASSERT_EQ(listing["entries"].size(), 44u);
  // The first record follows the 8-byte header and 44 entries of two 4-byte words: 8 + 44 * 8 =
  // 360.
  EXPECT_EQ(listing["entries"][0]["recordOffset"], 360);
  EXPECT_EQ(listing["entries"][0]["secondWord"], 4294967295u);
  // Entries 2 and 44 share one record, so their offsets must be equal, yet the records array still
  // holds 44 elements, each with its own number.
  EXPECT_EQ(listing["entries"][43]["recordOffset"], listing["entries"][1]["recordOffset"]);
  ASSERT_EQ(listing["records"].size(), 44u);

  const json expectedFirst = json::parse(R"({
    "number": 1, "actorCount": 2, "frameCount": 120, "values": [1, 2, 3, 12, 5],
    "actors": [
      {"frameOffset": 250, "objectSlot": -1, "meshCount": 2,
       "view": {"row": "None",
                "captions": {"NumMeshes": " 2", "FrameOffset": " FrameOffset 250"}}},
      {"frameOffset": -40, "objectSlot": 3, "meshCount": -1,
       "view": {"row": "Lantern Keeper",
                "captions": {"NumMeshes": "-1", "FrameOffset": " FrameOffset-40"}}}],
    "view": {
      "row": "CutScene 1",
      "captions": {"NumItems": " 2 items", "NumFrames": " 120 frames",
                   "SoundTrack": "SoundTrack 12"}}})");
  // Comparing the whole object also catches a member that is missing or added. The captions keep
  // the leading blanks, such as " 2 items", that the text listing leaves out.
  EXPECT_EQ(listing["records"][0], expectedFirst);

  const json& empty = listing["records"][1];
  EXPECT_EQ(empty["number"], 2);
  EXPECT_EQ(empty["view"]["row"], "Empty");
  EXPECT_EQ(empty["view"]["captions"]["NumItems"], " 0 items");
  EXPECT_EQ(empty["view"]["captions"]["SoundTrack"], "SoundTrack-1");
  EXPECT_TRUE(empty["actors"].empty());

  const json& crowded = listing["records"][2];
  EXPECT_EQ(crowded["view"]["row"], "CutScene 3");
  EXPECT_EQ(crowded["actorCount"], 150);
  EXPECT_TRUE(crowded["actors"].empty());
  EXPECT_EQ(listing["records"][43]["number"], 44);
}

// The same table bytes, wrapped as a package, give 30 records instead of 44, while the entry table
// is still listed with its 44 entries. Slot 3 becomes "Mill Wheel", the version 4 name.
TEST_F(ListTest, PackageIsReadAsThirtyRecordsWithVersionFourNames) {
  const auto package = dir / "cutseq.pak";
  WriteFileBytes(package, testing::PackageOf(BrowsingTable("HEADER01").bytes(), 9));
  const json listing = ListJson(package, {"--objects", objects.string()});
  EXPECT_EQ(listing["kind"], "package");
  EXPECT_EQ(listing["gameVersion"], 4);
  EXPECT_EQ(listing["recordCount"], 30);
  EXPECT_EQ(listing["entries"].size(), 44u);
  EXPECT_EQ(listing["records"].size(), 30u);
  EXPECT_EQ(listing["records"][0]["actors"][1]["view"]["row"], "Mill Wheel");

  const auto lines = Lines(List(package).out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], package.string() + ": package, game version 4, 30 records");
}

TEST_F(ListTest, OnlyALowerCaseDotPakNameIsAPackage) {
  const Bytes table = BrowsingTable("HEADER01").bytes();
  // These names differ from ".pak" in case, in a further extension or in the missing dot. Since
  // the bytes are a plain table, reading them as one must give 44 records of version 5.
  for (const char* name : {"cutseq.PAK", "cutseq.Pak", "cutseq.pak.bin", "cutseqpak"}) {
    SCOPED_TRACE(name);
    WriteFileBytes(dir / name, table);
    const json listing = ListJson(dir / name);
    EXPECT_EQ(listing["kind"], "table");
    EXPECT_EQ(listing["gameVersion"], 5);
    EXPECT_EQ(listing["records"].size(), 44u);
    EXPECT_EQ(listing["records"][0]["view"]["row"], "CutScene 1");
  }
}

TEST_F(ListTest, ZeroBytesAndHighCharactersSurviveIntoJsonAndShowInText) {
  const auto table = dir / "cutseq.bin";
  // Byte 0x80 is the euro sign in Windows-1252 and 0xE9 is é, while 0x81 has no character there.
  // Zero bytes stand inside the header and at its end, so code that treats it as a C string would
  // cut it short.
  WriteFileBytes(table, BrowsingTable(std::string("A\0B\x80\xE9\x81Z\0", 8)).bytes());
  testing::ObjectIdFileContent content;
  content.objectNames[5 - 1] = {"a", "b", "c", std::string("Bell\0Rope\x80", 10)};
  // Replaces the object-ID file that SetUp wrote, so both runs below see the new name.
  WriteFileBytes(objects, testing::ObjectIdFileBytes(content));

  const CutseqRun run = List(table, {"--objects", objects.string(), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr(R"("header": "A\u0000B€é)"));
  EXPECT_THAT(run.out, ::testing::HasSubstr(R"("row": "Bell\u0000Rope€")"));
  const json listing = json::parse(run.out);
  // The eight header bytes become 12 in UTF-8: the euro sign takes three, é two and U+0081 two,
  // and the other five characters take one each. In the text listing the unassigned byte appears
  // as \x81 instead.
  EXPECT_EQ(listing["header"], std::string("A\0B\u20AC\u00E9\u0081Z\0", 12));

  const auto lines = Lines(List(table, {"--objects", objects.string()}).out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], R"(header "A\0B€é\x81Z\0")");
  EXPECT_THAT(lines[4], ::testing::HasSubstr(R"("Bell\0Rope€")"));
}

TEST_F(ListTest, OneLongObjectNameLengthensOnlyTheLinesThatShowIt) {
  const auto table = dir / "cutseq.bin";
  WriteFileBytes(table, testing::FullTable().bytes());
  const json listing = ListJson(table);
  // The slot is taken from the listing itself, so the test does not depend on which slots
  // FullTable uses. It must not be -1, because that row is "None" whatever the object-ID file
  // says.
  const int slot = listing["records"][0]["actors"][0]["objectSlot"];
  ASSERT_GE(slot, 0);

  // Counts the actor lines that show the chosen slot; the helper needs this number to know how
  // many lines may grow.
  std::size_t uses = 0;
  for (const json& record : listing["records"]) {
    for (const json& actor : record["actors"]) uses += actor["objectSlot"] == slot ? 1 : 0;
  }
  ASSERT_GE(uses, 1u);
  // The 4,356 actor lines: only those of the slot grow, each by the name's extra bytes.
  testing::ExpectALongNameToLengthenOnlyItsLines(
      [&](const std::string& name) {
        testing::ObjectIdFileContent content;
        for (int each = 0; each < kObjectSlotCount; ++each) {
          content.objectNames[5 - 1].push_back(each == slot ? name
                                                            : "Object " + std::to_string(each));
        }
        WriteFileBytes(objects, testing::ObjectIdFileBytes(content));
        const CutseqRun run = List(table, {"--objects", objects.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Two opening lines, 44 records and 44 * 99 actor lines make 4,402, and the name's length
        // must not change that.
        EXPECT_EQ(Lines(run.out).size(), 2u + 44u + 44u * 99u);
        return run.out;
      },
      uses);
}

TEST_F(ListTest, NegativeRecordOffsetFailsNamingTheCutScene) {
  const auto table = dir / "cutseq.bin";
  // Only entry 3 is spoiled, and entries 1 and 2 still point at good records. The empty output
  // below shows that nothing is printed before the failure is found.
  WriteFileBytes(table, BrowsingTable("HEADER01").SetEntry(3, -8).bytes());
  const CutseqRun run = List(table);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "cutseq: " + table.string() + ": cut-scene 3 has a negative record offset (-8)\n");
}

}  // namespace
}  // namespace quindle
