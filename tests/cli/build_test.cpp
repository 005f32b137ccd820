#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cutscene/pak.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"
#include "testsupport/table_fixtures.h"

namespace quindle {
namespace {

using nlohmann::json;
using testing::CutseqRun;
using testing::ReadBytes;
using testing::RunCutseq;
using testing::TempDir;
using testing::WriteFileBytes;

class BuildTest : public ::testing::Test {
 protected:
  std::filesystem::path WriteDocument(const std::string& name, const json& document) {
    WriteFileBytes(dir / name, document.dump());
    return dir / name;
  }
  json ListJson(const std::filesystem::path& file) {
    const CutseqRun run = RunCutseq({"list", file.string(), "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
  }
  CutseqRun Build(const std::filesystem::path& document, const std::filesystem::path& output,
                  std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"build", document.string(), "-o", output.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunCutseq(arguments);
  }

  TempDir dir;
};

TEST_F(BuildTest, EveryOddTableAndItsPackageBuildBackByteForByte) {
  for (const testing::NamedTable& table : testing::OddTables()) {
    SCOPED_TRACE(table.name);
    const auto original = dir / "original.bin";
    WriteFileBytes(original, table.bytes);
    if (!table.packageOnly) {
      WriteDocument("table.json", ListJson(original));
      const CutseqRun run = Build(dir / "table.json", dir / "rebuilt.bin");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(ReadBytes(dir / "rebuilt.bin"), table.bytes);
    }
    if (table.bytes.empty()) continue;  // no package holds an empty table
    const auto package = dir / "original.pak";
    WriteFileBytes(package, testing::PackageOf(table.bytes, 6));
    WriteDocument("package.json", ListJson(package));
    ASSERT_EQ(Build(dir / "package.json", dir / "rebuilt.pak").exitCode, 0);
    ASSERT_EQ(
        RunCutseq({"unpack", (dir / "rebuilt.pak").string(), "-o", (dir / "unpacked.bin").string()})
            .exitCode,
        0);
    EXPECT_EQ(ReadBytes(dir / "unpacked.bin"), table.bytes);
    ASSERT_EQ(Build(dir / "package.json", dir / "as-table.pak", {"--table"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "as-table.pak"), table.bytes);
  }
}

TEST_F(BuildTest, ListJsonNamesTheLengthAndTheUncoveredBytesInBase64) {
  testing::TableBuilder builder = testing::SampleTable(1, 0);
  builder.Patch(builder.size(), Bytes{'a', 'b', 'c', 'd'});
  WriteFileBytes(dir / "t.bin", builder.bytes());
  const json listing = ListJson(dir / "t.bin");
  EXPECT_EQ(listing["fileLength"], 360 + 24 + 4);
  EXPECT_EQ(listing["uncovered"], json::parse(R"([{"offset": 384, "base64": "YWJjZA=="}])"));
}

TEST_F(BuildTest, EditedSlotLandsAtItsBytesAndNowhereElse) {
  const Bytes original = testing::SampleTable(44, 3).bytes();
  WriteFileBytes(dir / "cutseq.bin", original);
  json document = ListJson(dir / "cutseq.bin");
  document["records"][6]["actors"][2]["objectSlot"] = 321;
  const CutseqRun run = Build(WriteDocument("doc.json", document), dir / "edited.bin");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Bytes expected = original;
  const std::size_t slot = 360 + 6 * (24 + 3 * 8) + 24 + 2 * 8 + 4;
  expected[slot] = 321 & 0xFF;
  expected[slot + 1] = 321 >> 8;
  EXPECT_EQ(ReadBytes(dir / "edited.bin"), expected);
}

TEST_F(BuildTest, TemplateBuildsANewPlainTable) {
  const CutseqRun printed = RunCutseq({"build", "--template"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  WriteFileBytes(dir / "new.json", printed.out);
  ASSERT_EQ(Build(dir / "new.json", dir / "new.bin").exitCode, 0);
  const json listing = ListJson(dir / "new.bin");
  EXPECT_EQ(listing["header"], "NEWTABLE");
  EXPECT_EQ(listing["records"][0]["view"]["row"], "CutScene 1");
  EXPECT_EQ(listing["entries"][0]["recordOffset"], 360);
  EXPECT_EQ(listing["entries"][1]["recordOffset"], 360 + 24 + 8);
  EXPECT_EQ(listing["records"][1]["view"]["row"], "Empty");
  EXPECT_EQ(listing["fileLength"], 360 + 24 + 8 + 43 * 24);
}

TEST_F(BuildTest, StandardInputAndOutputCarryTheDocumentAndTheBytes) {
  const Bytes original = testing::SampleTable(2, 1).bytes();
  WriteFileBytes(dir / "t.bin", original);
  WriteDocument("doc.json", ListJson(dir / "t.bin"));
  const CutseqRun run = RunCutseq({"build", (dir / "doc.json").string(), "-o", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Bytes(run.out.begin(), run.out.end()), original);
}

// A 16-bit field's bytes as a conflict shows them, low byte first.
std::string HexOfInt16(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X %02X", value & 0xFF, (value >> 8) & 0xFF);
  return text;
}

struct BadDocument {
  std::string name;
  std::string text;
  std::string message;  // after "cutseq: DOC: "
};

TEST_F(BuildTest, BadDocumentsAreRefusedInOneLineAndNothingIsWritten) {
  json good = json::parse(RunCutseq({"build", "--template"}).out);
  auto with = [&](const std::function<void(json&)>& edit) {
    json document = good;
    edit(document);
    return document.dump();
  };
  const std::vector<BadDocument> cases{
      {"not JSON", "{\"header\": \n  x}",
       "not JSON at line 2, column 3: syntax error while parsing value - invalid literal"},
      {"number too large for a text", "{\"header\": 1e400}",
       "header: expected a text, found the number 1e400 at line 1, column 12"},
      {"no object", "[1]", "the document: expected an object, found an array"},
      {"slot out of range",
       with([](json& d) { d["records"][0]["actors"][0]["objectSlot"] = 40000; }),
       "records[0].actors[0].objectSlot: 40000 is outside -32768..32767"},
      {"wrong type", with([](json& d) { d["records"][0]["frameCount"] = "many"; }),
       "records[0].frameCount: expected a whole number in -32768..32767, found a string"},
      {"fraction", with([](json& d) { d["records"][0]["values"][3] = 1.5; }),
       "records[0].values[3]: 1.5 is not a whole number in -2147483648..2147483647"},
      {"actor list too long", with([](json& d) { d["records"][0]["actorCount"] = 2; }),
       "records[0].actors: holds 1 actor but actorCount is 2"},
      {"actors where none are listed", with([](json& d) { d["records"][0]["actorCount"] = 100; }),
       "records[0].actors: holds 1 actor but actorCount is 100, which lists none (only 1..99 "
       "are listed)"},
      {"short header", with([](json& d) { d["header"] = "SHORT"; }),
       "header: \"SHORT\" holds 5 characters; a header holds 8"},
      {"header outside Windows-1252", with([](json& d) { d["header"] = "ABC\u20acEFG\u4e00"; }),
       "header: character 8, U+4E00, is not one that Windows-1252 can represent"},
      {"second word negative", with([](json& d) {
         d["entries"] = json::array();
         for (int i = 0; i < 44; ++i)
           d["entries"].push_back({{"recordOffset", nullptr}, {"secondWord", -1}});
       }),
       "entries[0].secondWord: -1 is outside 0..4294967295"},
      {"too few entries", with([](json& d) { d["entries"] = json::array({}); }),
       "entries: holds 0 entries; a table has 44"},
      {"missing field", with([](json& d) { d["records"][0].erase("values"); }),
       "records[0].values: missing"},
      {"bad base64", with([](json& d) {
         d["uncovered"] = json::array({{{"offset", 400}, {"base64", "abc"}}});
       }),
       "uncovered[0].base64: is not base64"},
  };
  const Bytes existing{'o', 'l', 'd'};
  for (const BadDocument& bad : cases) {
    SCOPED_TRACE(bad.name);
    WriteFileBytes(dir / "bad.json", bad.text);
    WriteFileBytes(dir / "out.bin", existing);
    const CutseqRun run = Build(dir / "bad.json", dir / "out.bin");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: " + (dir / "bad.json").string() + ": " + bad.message + "\n");
    EXPECT_EQ(ReadBytes(dir / "out.bin"), existing);
  }
}

TEST_F(BuildTest, ConflictsAndPackageLimitsAreRefusedWithNothingWritten) {
  testing::TableBuilder builder = testing::SampleTable(31, 1);
  builder.SetEntry(32, builder.RecordOffset(1));
  WriteFileBytes(dir / "t.bin", builder.bytes());
  const json listing = ListJson(dir / "t.bin");

  json shared = listing;
  shared["records"][31]["frameCount"] = 1;
  const CutseqRun conflict = Build(WriteDocument("shared.json", shared), dir / "out.bin");
  EXPECT_EQ(conflict.exitCode, 1);
  EXPECT_EQ(conflict.err,
            "cutseq: cannot build the table: cut-scene 1's record (bytes 360..391) and cut-scene "
            "32's record (bytes 360..391) share bytes 360..391 but differ first in frameCount of "
            "cut-scene 32's record (bytes 362..363): 01 00 against " +
                HexOfInt16(listing["records"][0]["frameCount"]) +
                "; \"recordOffset\": null in entries[31] gives cut-scene 32's record a place of "
                "its own\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));

  shared["entries"][31]["recordOffset"] = nullptr;
  const CutseqRun moved = Build(WriteDocument("shared.json", shared), dir / "moved.bin");
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_EQ(ListJson(dir / "moved.bin")["records"][31]["frameCount"], 1);

  const CutseqRun package = Build(dir / "shared.json", dir / "out.pak");
  EXPECT_EQ(package.exitCode, 1);
  EXPECT_EQ(package.err,
            "cutseq: cannot build a package: it holds 30 cut-scenes, and cut-scene 31 is not "
            "Empty (actor count 1)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pak"));

  const CutseqRun same = Build(dir / "shared.json", dir / "shared.json");
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_EQ(ReadBytes(dir / "shared.json"), ReadBytes(dir / "shared.json"));
  EXPECT_THAT(same.err, ::testing::HasSubstr("it is the document being read"));
}

TEST_F(BuildTest, ReadmeExampleChangesOneSlotOfAPackage) {
#ifdef _WIN32
  GTEST_SKIP() << "it runs the README's example in a POSIX shell, with jq, grep and tail";
#endif
  const Bytes table = testing::SampleTable(30, 3).bytes();
  WriteFileBytes(dir / "cutseq.pak", testing::PackageOf(table, 9));
  const std::string script =
      "cd '" + dir.path().string() + "' && PATH='" +
      std::filesystem::path(CUTSEQ_PATH).parent_path().string() +
      "':$PATH && cutseq list cutseq.pak --json > cutseq.json && "
      "jq '.records[2].actors[1].objectSlot = 8' cutseq.json > edited.json && "
      "cutseq build edited.json -o edited.pak && "
      "cutseq list edited.pak | grep -A2 '^CutScene 3 ' | tail -n 1";
  FILE* shell = ::popen(script.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, shell) != nullptr) out += buffer;
  ASSERT_EQ(::pclose(shell), 0) << out;
  EXPECT_THAT(out, ::testing::StartsWith("    slot 8 "));
}

}  // namespace
}  // namespace quindle
