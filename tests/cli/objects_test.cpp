/*
 * Runs the tool's objects command on object-ID files that the tests build in a temporary folder,
 * and checks its exit codes, its text, its JSON and its failure messages. The text and JSON tests
 * share one sample content, so the same slots can be compared in both forms: the text leaves out
 * empty slots, while the JSON keeps a place for them. A test writes its file first, runs the
 * command on that path, and then takes the output apart by lines or as parsed JSON.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/columns.h"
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
using ::testing::StartsWith;
using testing::TempDir;
using testing::WriteFileBytes;

// Each version has its own names; version 3's are stored upper-cased; slot 2 of version 5 has
// a value but no name; the file names two meshes.
std::string SampleObjects() {
  testing::ObjectIdFileContent content;
  content.objectNames[1 - 1] = {"Ferry Bell"};
  content.objectNames[2 - 1] = {"Orchard Gate", "Scarecrow"};
  content.objectNames[3 - 1] = {"Mill Wheel"};
  content.objectNames[4 - 1] = {"Lantern Keeper", std::string("Loom\0", 5)};
  content.objectNames[5 - 1] = {"Clock Tower", "", ""};
  content.objectValues[1 - 1] = {7};
  content.objectValues[2 - 1] = {0, 9};
  content.objectValues[3 - 1] = {0xFFFFFFFFu};
  // Slot 1 has an empty name and the value 0, so it counts as empty, while 42 alone makes slot 2 a
  // filled one: 2 of 501 slots for this version.
  content.objectValues[5 - 1] = {1, 0, 42};
  content.meshNames = {"Body", "Sail"};
  return testing::ObjectIdFileBytes(content);
}

TEST(ObjectsCommand, TextListsFilledSlotsByVersionAndEveryMeshName) {
  TempDir dir;
  WriteFileBytes(dir / "objects.dat", SampleObjects());
  const CutseqRun run = RunCutseq({"objects", (dir / "objects.dat").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  const std::vector<std::string> expectedStart = {
      (dir / "objects.dat").string() + ": object-ID file",
      "object names, game version 1: 1 of 501 slots filled",
      "    slot 0  \"Ferry Bell\"  value 7",
      "object names, game version 2: 2 of 501 slots filled",
      "    slot 0  \"Orchard Gate\"  value 0",
      "    slot 1  \"Scarecrow\"     value 9",
      "object names, game version 3: 1 of 501 slots filled",
      "    slot 0  \"MILL WHEEL\"  value 4294967295",
      "object names, game version 4: 2 of 501 slots filled",
      "    slot 0  \"Lantern Keeper\"",
      "    slot 1  \"Loom\\0\"",
      "object names, game version 5: 2 of 501 slots filled",
      "    slot 0  \"Clock Tower\"  value 1",
      "    slot 2  \"\"             value 42",
      "mesh names:",
      "    mesh 0   \"Body\"",
      "    mesh 1   \"Sail\"",
      "    mesh 2   \"Mesh 2\"",
  };
  // The expected start has 18 lines, the last 3 of them meshes out of 81, so 18 - 3 + 81 = 96
  // lines are due. The assertion ends the test on a shorter listing, where begin() + 18 could run
  // past the end.
  ASSERT_EQ(lines.size(), expectedStart.size() - 3 + 81);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedStart.size()),
            expectedStart);
  EXPECT_EQ(lines.back(), "    mesh 80  \"Mesh 80\"");
}

TEST(ObjectsCommand, OneLongNameLengthensOnlyItsOwnLine) {
  TempDir dir;
  // Every slot of version 2 named and given a value, and four meshes; slot 7 and mesh 3 have the
  // long name.
  testing::ExpectALongNameToLengthenOnlyItsLines(
      [&](const std::string& name) {
        testing::ObjectIdFileContent content;
        for (int slot = 0; slot < kObjectSlotCount; ++slot) {
          content.objectNames[2 - 1].push_back(slot == 7 ? name : "Object " + std::to_string(slot));
          content.objectValues[2 - 1].push_back(static_cast<std::uint32_t>(slot));
        }
        content.meshNames = {"Body", "Head", "Sail", name};
        WriteFileBytes(dir / "objects.dat", testing::ObjectIdFileBytes(content));
        const CutseqRun run = RunCutseq({"objects", (dir / "objects.dat").string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // "Object 8" is 10 characters wide with its quotes, so a column padded to its cap leaves
        // kMaxPaddedWidth - 10 blanks, and the gap to the next column adds 2. A longer name in
        // slot 7 must not push this value further right.
        EXPECT_THAT(run.out, HasSubstr("    slot 8    \"Object 8\"" +
                                       std::string(cli::Columns::kMaxPaddedWidth - 10 + 2, ' ') +
                                       "value 8\n"));
        return run.out;
      },
      2);
}

TEST(ObjectsCommand, JsonHoldsAllSlotsOfTheThreeTables) {
  TempDir dir;
  WriteFileBytes(dir / "objects.dat", SampleObjects());
  const CutseqRun run = RunCutseq({"objects", (dir / "objects.dat").string(), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Looked for in the raw output, because parsing turns the escape back into a zero byte.
  EXPECT_THAT(run.out, HasSubstr(R"("Loom\u0000")"));
  const json tables = json::parse(run.out);

  // Indexing a const json array past its end is undefined, so both outer sizes are asserted before
  // the loop goes through the five versions.
  ASSERT_EQ(tables["objectNames"].size(), 5u);
  ASSERT_EQ(tables["objectValues"].size(), 5u);
  for (std::size_t column = 0; column < 5; ++column) {
    EXPECT_EQ(tables["objectNames"][column].size(), 501u);
    EXPECT_EQ(tables["objectValues"][column].size(), 501u);
  }
  EXPECT_EQ(tables["objectNames"][0][0], "Ferry Bell");
  EXPECT_EQ(tables["objectNames"][2][0], "MILL WHEEL");
  EXPECT_EQ(tables["objectNames"][3][1], std::string("Loom\0", 5));
  EXPECT_EQ(tables["objectNames"][4][0], "Clock Tower");
  EXPECT_EQ(tables["objectNames"][4][500], "");
  EXPECT_EQ(tables["objectValues"][2][0], 4294967295u);
  EXPECT_EQ(tables["objectValues"][4][2], 42);
  // The sample gives version 4 no values: the JSON has a zero here, where the text listing prints
  // no value for that version's slots.
  EXPECT_EQ(tables["objectValues"][3][0], 0);
  ASSERT_EQ(tables["meshNames"].size(), 81u);
  EXPECT_EQ(tables["meshNames"][1], "Sail");
  EXPECT_EQ(tables["meshNames"][80], "Mesh 80");
}

TEST(ObjectsCommand, LoaderFailuresCarryItsExactMessages) {
  TempDir dir;
  // 502 is one more than the 501 slots that a version has.
  WriteFileBytes(dir / "too-many.dat", testing::ObjectIdFileBuilder().Count(502).bytes());
  WriteFileBytes(dir / "cut-short.dat", testing::ObjectIdFileBuilder().Count(1).Length(50).bytes());
  std::filesystem::create_directory(dir / "folder.dat");
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"missing.dat", "cutseq: LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      {"folder.dat", "cutseq: LoadObjectIDs -> Can't find Orvane4Objects.dat"},
      // The file that cannot be read is named as given, not as the viewer names its own.
      {"too-many.dat", "cutseq: Error reading " + (dir / "too-many.dat").string() + " (section "},
      {"cut-short.dat", "cutseq: Error reading " + (dir / "cut-short.dat").string() + " (section "},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.file);
    const CutseqRun run = RunCutseq({"objects", (dir / each.file).string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith(each.message));
    EXPECT_EQ(Lines(run.err).size(), 1u);
  }
  // So does every command that is given it.
  WriteFileBytes(dir / "cutseq.bin", testing::SampleTable(44, 1).bytes());
  const CutseqRun listed = RunCutseq(
      {"list", (dir / "cutseq.bin").string(), "--objects", (dir / "too-many.dat").string()});
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_THAT(listed.err, StartsWith("cutseq: Error reading " + (dir / "too-many.dat").string() +
                                     " (section "));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.dat"));
  // The message starts with a fixed file name whatever path was given, so it must also hold the
  // real path and the reason.
  const CutseqRun missing = RunCutseq({"objects", (dir / "missing.dat").string()});
  EXPECT_THAT(missing.err, HasSubstr((dir / "missing.dat").string() + ": no such file or folder"));
}

}  // namespace
}  // namespace quindle
