/*
 * Runs the cutseq program's build command on JSON documents and checks exit codes, error texts and
 * the bytes written. The usual path is a round trip: a sample table goes to a file, list --json
 * turns it into a document, a test edits the document, and build turns it back into a file to
 * compare. BuildTest holds the helpers for these steps and the temporary directory they work in.
 * Expected offsets rest on one layout: 360 bytes of header and offset table, then 24 bytes for a
 * record and 8 more for each actor it lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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

// One document that build must refuse. The document is kept as text and not as a json value, so
// that a case can hold what is not JSON at all, or what a json value cannot hold, such as a key
// given twice.
struct BadDocument {
  std::string name;
  std::string text;
  std::string message;  // after "cutseq: DOC: "
};

class BuildTest : public ::testing::Test {
 protected:
  // Each document is refused in one line naming it, and the output it names is left as it was.
  void ExpectEachRefused(const std::vector<BadDocument>& cases) {
    const Bytes existing{'o', 'l', 'd'};
    for (const BadDocument& bad : cases) {
      SCOPED_TRACE(bad.name);
      WriteFileBytes(dir / "bad.json", bad.text);
      // Written anew for each case, so that a case that spoils the output fails alone and does not
      // carry over into the next.
      WriteFileBytes(dir / "out.bin", existing);
      const CutseqRun run = Build(dir / "bad.json", dir / "out.bin");
      EXPECT_EQ(run.exitCode, 1);
      // The whole error output is compared, so a second line or a missing line end fails too.
      EXPECT_EQ(run.err, "cutseq: " + (dir / "bad.json").string() + ": " + bad.message + "\n");
      EXPECT_EQ(ReadBytes(dir / "out.bin"), existing);
    }
  }
  // Returns the path, so that a call can stand as the document argument of Build.
  std::filesystem::path WriteDocument(const std::string& name, const json& document) {
    WriteFileBytes(dir / name, document.dump());
    return dir / name;
  }
  json ListJson(const std::filesystem::path& file) {
    const CutseqRun run = RunCutseq({"list", file.string(), "--json"});
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // returns one. If list fails, its error text is shown here before the parse meets whatever it
    // printed.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
  }
  CutseqRun Build(const std::filesystem::path& document, const std::filesystem::path& output,
                  std::vector<std::string> extra = {}) {
    // The extra options go after the output path: {"--table"} gives build DOC -o OUT --table.
    std::vector<std::string> arguments{"build", document.string(), "-o", output.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunCutseq(arguments);
  }

  TempDir dir;
};

// Takes each odd table through list and build twice: as a plain table, unless it is marked
// packageOnly, and wrapped in a package, unless it is empty. The plain output is compared directly
// with the table's bytes.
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
    // The rebuilt package is unpacked before the comparison, so what must match is the table
    // inside it and not the package's own bytes.
    ASSERT_EQ(
        RunCutseq({"unpack", (dir / "rebuilt.pak").string(), "-o", (dir / "unpacked.bin").string()})
            .exitCode,
        0);
    EXPECT_EQ(ReadBytes(dir / "unpacked.bin"), table.bytes);
    // The option outweighs the .pak name: the same document that gave a package above now gives
    // the bare table.
    ASSERT_EQ(Build(dir / "package.json", dir / "as-table.pak", {"--table"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "as-table.pak"), table.bytes);
  }
}

TEST_F(BuildTest, ListJsonNamesTheLengthAndTheUncoveredBytesInBase64) {
  testing::TableBuilder builder = testing::SampleTable(1, 0);
  // Patching at the builder's current size appends: the four bytes stand past the last record,
  // where neither an entry nor a record accounts for them.
  builder.Patch(builder.size(), Bytes{'a', 'b', 'c', 'd'});
  WriteFileBytes(dir / "t.bin", builder.bytes());
  const json listing = ListJson(dir / "t.bin");
  // 8 header bytes and 44 entries of 8 bytes make 360, a record without actors is 24, and the four
  // loose bytes follow from offset 384, so the length is 388.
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
  // Record 6 starts after six records of 24 + 3 * 8 = 48 bytes, at 648. Its own 24 fixed bytes and
  // two actors lead to actor 2 at 688, and objectSlot follows the four bytes of frameOffset, at
  // 692.
  const std::size_t slot = 360 + 6 * (24 + 3 * 8) + 24 + 2 * 8 + 4;
  // The slot is stored low byte first: 321 is 0x0141, so 41 goes to byte 692 and 01 to byte 693.
  // Both differ from a one-byte write, which a smaller number could hide.
  expected[slot] = 321 & 0xFF;
  expected[slot + 1] = 321 >> 8;
  // Comparing the whole file, and not the slot alone, is what shows that no other byte moved.
  EXPECT_EQ(ReadBytes(dir / "edited.bin"), expected);
}

TEST_F(BuildTest, TemplateBuildsANewPlainTable) {
  // With --template, build needs neither a document nor an output: it prints a document, which
  // then goes through the ordinary build.
  const CutseqRun printed = RunCutseq({"build", "--template"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  WriteFileBytes(dir / "new.json", printed.out);
  ASSERT_EQ(Build(dir / "new.json", dir / "new.bin").exitCode, 0);
  const json listing = ListJson(dir / "new.bin");
  EXPECT_EQ(listing["header"], "NEWTABLE");
  EXPECT_EQ(listing["records"][0]["view"]["row"], "CutScene 1");
  EXPECT_EQ(listing["entries"][0]["recordOffset"], 360);
  // The first cut-scene has one actor, so its record takes 24 + 8 bytes and the second starts at
  // 392.
  EXPECT_EQ(listing["entries"][1]["recordOffset"], 360 + 24 + 8);
  EXPECT_EQ(listing["records"][1]["view"]["row"], "Empty");
  // The other 43 cut-scenes have bare 24-byte records: 392 + 43 * 24 = 1424 bytes.
  EXPECT_EQ(listing["fileLength"], 360 + 24 + 8 + 43 * 24);
}

TEST_F(BuildTest, StandardInputAndOutputCarryTheDocumentAndTheBytes) {
  const Bytes original = testing::SampleTable(2, 1).bytes();
  WriteFileBytes(dir / "t.bin", original);
  WriteDocument("doc.json", ListJson(dir / "t.bin"));
  // An output of "-" sends the table to standard output. The captured text is compared as bytes
  // with the original, so a single message or line end mixed into it would fail the test.
  const CutseqRun run = RunCutseq({"build", (dir / "doc.json").string(), "-o", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Bytes(run.out.begin(), run.out.end()), original);
}

// A 16-bit field's bytes as a conflict shows them, low byte first.
std::string HexOfInt16(int value) {
  // Two digits, a space, two digits and the closing zero need 6 of the 8 characters. Masking with
  // 0xFF keeps each half to two digits for negative values too: -1 gives "FF FF", and 321 gives
  // "41 01".
  char text[8];
  std::snprintf(text, sizeof text, "%02X %02X", value & 0xFF, (value >> 8) & 0xFF);
  return text;
}

std::string HexOfInt32(int value) {
  // Unsigned, so that shifting down the upper half brings in zeros and not copies of the sign. The
  // lower half is written first: 0x00010002 gives "02 00 01 00".
  const auto bits = static_cast<unsigned>(value);
  return HexOfInt16(static_cast<int>(bits & 0xFFFF)) + " " +
         HexOfInt16(static_cast<int>(bits >> 16));
}

TEST_F(BuildTest, BadDocumentsAreRefusedInOneLineAndNothingIsWritten) {
  // The actor cases below lean on the template's first record, which lists one actor: a count of 2
  // leaves the list one short, and a count of 100 is past the 99 that can be listed.
  json good = json::parse(RunCutseq({"build", "--template"}).out);
  // Each edit works on its own copy of the template, so a case holds one mistake and not those of
  // the cases before it.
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
      {"a text for a document", "\"headep\" [1]",
       "the document: expected an object, found a string"},
      {"null for a document", "null", "the document: expected an object, found null"},
      {"a boolean for a document", "true", "the document: expected an object, found a boolean"},
      {"a number for a document", "-1", "the document: expected an object, found a number"},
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
         // All 44 entries are supplied, so that the count is right and secondWord is the only
         // thing left to refuse. Each of them is wrong, and the message names the first.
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
         // json::array is spelt out so that the braces give a list holding one object. Three
         // characters cannot be padded base64, which comes in groups of four.
         d["uncovered"] = json::array({{{"offset", 400}, {"base64", "abc"}}});
       }),
       "uncovered[0].base64: is not base64"},
  };
  ExpectEachRefused(cases);
}

// text with the first occurrence of from replaced by to, for documents that a JSON library
// cannot write: duplicated keys, numbers as they were typed.
std::string WithText(std::string text, const std::string& from, const std::string& to) {
  // A text that is not found fails the test but is returned unchanged, since replace at npos would
  // throw and end the test without the other cases.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// "line 1, column N" of the first occurrence of what in a document of one line.
std::string ColumnOf(const std::string& text, const std::string& what) {
  // find counts from 0 and columns count from 1. The first occurrence is taken, so what must not
  // appear earlier in the document.
  return "line 1, column " + std::to_string(text.find(what) + 1);
}

// Edits of a listed document that build would take wrongly or not at all: each is refused in
// one line that names the field, and nothing is written.
TEST_F(BuildTest, EditsThatWouldBeLostOrTakenWronglyAreRefusedNamingTheField) {
  // Every record has two actors, so a dropped record cannot pass for an empty one.
  WriteFileBytes(dir / "t.bin", testing::SampleTable(44, 2).bytes());
  const json listing = ListJson(dir / "t.bin");
  auto with = [&](const std::function<void(json&)>& edit) {
    json document = listing;
    edit(document);
    return document.dump();
  };
  const std::string plain = listing.dump();
  // Only the list is cut: recordCount, kind, entries and fileLength still describe 44 records, and
  // the cases below take these signs away step by step.
  json onlyTen = listing;
  onlyTen["records"] =
      json(std::vector<json>(listing["records"].begin(), listing["records"].begin() + 10));
  // The key with its listed value, spelt as dump() writes it, without spaces. WithText changes the
  // first match, which is the one in the first actor of the first record.
  const std::string slot =
      "\"objectSlot\":" + listing["records"][0]["actors"][0]["objectSlot"].dump();
  const std::string frames = "\"frameCount\":" + listing["records"][0]["frameCount"].dump();
  const std::string numItems =
      "\"NumItems\":" + listing["records"][0]["view"]["captions"]["NumItems"].dump();
  // 1e400 is beyond what a double can hold, so it cannot be set on a json value and has to be put
  // into the text.
  const std::string tooLarge = WithText(plain, frames, "\"frameCount\":1e400");
  const std::string tooLargeInView = WithText(plain, numItems, "\"NumItems\":-1e400");
  // These two show that a message quotes only the first 32 characters of a long text or name,
  // followed by an ellipsis, while the length it reports is still the full 1000000.
  const std::string longHeader(1000000, 'A');
  const std::string longKey(1000, 'k');
  // Deleting records[5] moves cut-scene 7 into the place of cut-scene 6, and the number field
  // gives it away. The duplicate cases put a second key before the listed one, and 4e4 is refused
  // for its value, 40000, not for the way it is written.
  const std::vector<BadDocument> cases{
      {"a deleted record", with([](json& d) { d["records"].erase(5); }),
       "records[5].number: cut-scene 7 stands at records[5], the place of cut-scene 6 "
       "(records[i] is cut-scene i + 1)"},
      {"records cut short", onlyTen.dump(), "records: holds 10 records, but a table lists 44"},
      {"records cut short, the kind deleted", with([&](json& d) {
         // Without kind and gameVersion, the document no longer says that it is a table, and
         // recordCount, still 44, is what the ten records contradict.
         d = onlyTen;
         d.erase("kind");
         d.erase("gameVersion");
       }),
       "recordCount: 44, but records holds 10 records"},
      {"records cut short, the counts deleted", with([&](json& d) {
         // With recordCount gone as well, entries and fileLength alone mark the document as a
         // whole file that must list all its records.
         d = onlyTen;
         d.erase("kind");
         d.erase("gameVersion");
         d.erase("recordCount");
       }),
       "records: holds 10 records; a document with entries and fileLength describes a whole "
       "file and lists every record read from it: 44, or 30 of a package"},
      {"another game version", with([](json& d) { d["gameVersion"] = 4; }),
       "gameVersion: 4, but a table is of game version 5"},
      {"another kind", with([](json& d) { d["kind"] = "tabel"; }),
       "kind: \"tabel\" is neither \"table\" nor \"package\""},
      {"a row where the model's fields are",
       with([](json& d) { d["records"][0]["actors"][0]["row"] = "Beekeeper"; }),
       "records[0].actors[0].row: no such field; an actor has frameOffset, objectSlot, meshCount "
       "and view"},
      {"captions where the model's fields are",
       with([](json& d) { d["records"][0]["captions"] = json::object(); }),
       "records[0].captions: no such field; a record has number, actorCount, frameCount, values, "
       "actors and view"},
      {"a mistyped field", with([](json& d) { d["fileLenght"] = 1; }),
       "fileLenght: no such field; the document has kind, gameVersion, recordCount, header, "
       "entries, records, fileLength and uncovered"},
      {"a long unknown field", with([&](json& d) { d[longKey] = 1; }),
       "\"" + std::string(32, 'k') +
           "…\": no such field; the document has kind, gameVersion, "
           "recordCount, header, entries, records, fileLength and uncovered"},
      {"a duplicated slot", WithText(plain, slot, "\"objectSlot\":12," + slot),
       "records[0].actors[0].objectSlot: given twice"},
      {"a duplicated header", WithText(plain, "\"header\":", "\"header\":\"AAAAAAAA\",\"header\":"),
       "header: given twice"},
      {"a long header", with([&](json& d) { d["header"] = longHeader; }),
       "header: \"" + std::string(32, 'A') + "…\" holds 1000000 characters; a header holds 8"},
      {"a number too large for JSON", tooLarge,
       "records[0].frameCount: 1e400 at " + ColumnOf(tooLarge, "1e400") +
           " is outside -32768..32767"},
      {"a number too large in a view", tooLargeInView,
       "records[0].view: -1e400 at " + ColumnOf(tooLargeInView, "-1e400") +
           " is a number too large to read"},
      {"a decimal out of range", WithText(plain, frames, "\"frameCount\":4e4"),
       "records[0].frameCount: 4e4 is outside -32768..32767"},
      {"a fraction of a record number", WithText(plain, "\"number\":1", "\"number\":0.5"),
       "records[0].number: 0.5 is not a whole number of 0 or more"},
      {"null for a number", with([](json& d) { d["records"][0]["frameCount"] = nullptr; }),
       "records[0].frameCount: expected a whole number in -32768..32767, found null"},
      {"45 entries", with([](json& d) { d["entries"].push_back(d["entries"][0]); }),
       "entries: holds more than 44 entries; a table has 44"},
      {"45 records", with([](json& d) { d["records"].push_back(d["records"][0]); }),
       "records: holds more than 44 records; a table holds at most 44"},
      {"6 values", with([](json& d) { d["records"][0]["values"].push_back(0); }),
       "records[0].values: holds more than 5 values; a record has 5"},
      {"100 actors", with([](json& d) {
         // Filled up to 100, one more than a record may list. actorCount still says 2, so the
         // message also shows that the length of the list is refused before the two are compared.
         json& record = d["records"][0];
         while (record["actors"].size() < 100) record["actors"].push_back(record["actors"][0]);
       }),
       "records[0].actors: holds more than 99 actors; a record lists at most 99"},
  };
  ExpectEachRefused(cases);
}

// Whatever the views hold, and however a whole number is written, the bytes are the same.
TEST_F(BuildTest, ViewsAreNotReadAndWholeNumbersAreTakenHoweverWritten) {
  const Bytes original = testing::SampleTable(44, 2).bytes();
  WriteFileBytes(dir / "t.bin", original);
  const json listing = ListJson(dir / "t.bin");
  // Each edit touches only what build should ignore or can do without, so each must give the
  // original bytes.
  const std::vector<std::pair<std::string, std::function<void(json&)>>> edits{
      {"views changed",
       [](json& d) {
         for (json& record : d["records"]) {
           record["view"]["row"] = "Renamed";
           record["view"]["captions"] = {{"NumItems", " 1000 items"}};
           for (json& actor : record["actors"]) actor["view"] = {{"row", "Somebody Else"}};
         }
       }},
      {"views of every kind",
       [](json& d) {
         // A view may be null, a number, a nested list, absent or a boolean: its type is not
         // checked either.
         d["records"][0]["view"] = nullptr;
         d["records"][1]["view"] = 5;
         d["records"][2]["view"] = json::array({json::array({true}), "text"});
         d["records"][3].erase("view");
         d["records"][0]["actors"][0]["view"] = false;
       }},
      {"the description of the file deleted",
       [](json& d) {
         d.erase("kind");
         d.erase("gameVersion");
         d.erase("recordCount");
         for (json& record : d["records"]) record.erase("number");
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // From the listing again, so that the edits do not add up.
    json document = listing;
    edit(document);
    const CutseqRun run = Build(WriteDocument("doc.json", document), dir / "out.bin");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out.bin"), original);
  }

  // 2.0, 1e2 and 4294967295.0 are the whole numbers they stand for.
  json document = listing;
  // First set as plain integers, which gives a reference build and fixes the digits to look for in
  // the text below.
  document["records"][0]["frameCount"] = 2;
  document["records"][0]["values"][3] = 100;
  document["entries"][0]["secondWord"] = 4294967295u;
  const CutseqRun integers = Build(WriteDocument("integers.json", document), dir / "integers.bin");
  ASSERT_EQ(integers.exitCode, 0) << integers.err;
  std::string decimals = document.dump();
  decimals = WithText(decimals, "\"frameCount\":2,", "\"frameCount\":2.0,");
  // The comma keeps longer numbers out: the offset 1000 of cut-scene 17, 360 + 16 * 40, comes
  // earlier in the document and would match a bare "100".
  decimals = WithText(decimals, "100,", "1e2,");
  decimals = WithText(decimals, "4294967295", "4294967295.0");
  WriteFileBytes(dir / "decimals.json", decimals);
  const CutseqRun written = Build(dir / "decimals.json", dir / "decimals.bin");
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(ReadBytes(dir / "decimals.bin"), ReadBytes(dir / "integers.bin"));
  // Two builds that both ignored the edits would agree with each other, so the result must also
  // differ from the original.
  EXPECT_NE(ReadBytes(dir / "decimals.bin"), original);
}

TEST_F(BuildTest, ConflictsAndPackageLimitsAreRefusedWithNothingWritten) {
  testing::TableBuilder builder = testing::SampleTable(31, 1);
  // Cut-scene 32 points at the record of cut-scene 1, so the listing shows the same bytes twice,
  // as records[0] and as records[31].
  builder.SetEntry(32, builder.RecordOffset(1));
  WriteFileBytes(dir / "t.bin", builder.bytes());
  const json listing = ListJson(dir / "t.bin");

  json shared = listing;
  // Changed in one of the two descriptions only, so bytes 362..363, after the two-byte actorCount,
  // are asked to hold two values at once.
  shared["records"][31]["frameCount"] = 1;
  const CutseqRun conflict = Build(WriteDocument("shared.json", shared), dir / "out.bin");
  EXPECT_EQ(conflict.exitCode, 1);
  EXPECT_EQ(conflict.err,
            "cutseq: cannot build the table: cut-scene 1's record (bytes 360..391) and cut-scene "
            "32's record (bytes 360..391) share bytes 360..391 but differ first in frameCount of "
            "cut-scene 32's record (bytes 362..363): 01 00 against " +
                HexOfInt16(listing["records"][0]["frameCount"]) +
                "; \"recordOffset\": null in entries[31] gives cut-scene 32's record a place of "
                "its own (or in entries[0], cut-scene 1's)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));

  // null asks for a new place, which ends the sharing: cut-scene 32 can then have its own
  // frameCount.
  shared["entries"][31]["recordOffset"] = nullptr;
  const CutseqRun moved = Build(WriteDocument("shared.json", shared), dir / "moved.bin");
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_EQ(ListJson(dir / "moved.bin")["records"][31]["frameCount"], 1);

  // The document that just built as a table is refused here because the .pak name asks for a
  // package. Cut-scenes 31 and 32 both have an actor past the limit of 30, and the first of them
  // is named.
  const CutseqRun package = Build(dir / "shared.json", dir / "out.pak");
  EXPECT_EQ(package.exitCode, 1);
  EXPECT_EQ(package.err,
            "cutseq: cannot build a package: it holds 30 cut-scenes, and cut-scene 31 is not "
            "Empty (actor count 1)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pak"));

  // An empty file's document builds that file again, but no package of it.
  WriteFileBytes(dir / "empty.bin", Bytes{});
  WriteDocument("empty.json", ListJson(dir / "empty.bin"));
  ASSERT_EQ(Build(dir / "empty.json", dir / "empty-again.bin").exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "empty-again.bin"), Bytes{});
  const CutseqRun empty = Build(dir / "empty.json", dir / "empty.pak");
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err,
            "cutseq: cannot pack the table: it is empty, and a package of size 0 cannot be "
            "unpacked\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.pak"));

  // The output path is the document's own, which build refuses with a message that says so.
  const CutseqRun same = Build(dir / "shared.json", dir / "shared.json");
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_EQ(ReadBytes(dir / "shared.json"), ReadBytes(dir / "shared.json"));
  EXPECT_THAT(same.err, ::testing::HasSubstr("it is the document being read"));
}

// What the document can change is said only where it is the way out: a null recordOffset for a
// record that meets another part or the end, fileLength where it was deleted.
TEST_F(BuildTest, ARefusedTableSaysWhatToChangeOnlyWhereThatHelps) {
  // Two records of 32 bytes, at 360..391 and 392..423, so the file is 424 bytes long and the
  // second record touches its end.
  WriteFileBytes(dir / "t.bin", testing::SampleTable(2, 1).bytes());
  const json listing = ListJson(dir / "t.bin");
  const std::string recordOne = "cut-scene 1's record (bytes 360..391)";
  // Without fileLength the file ends at 360, right behind the offset table, because no record asks
  // for a new place; that leaves even the first record outside.
  const struct {
    const char* name;
    std::function<void(json&)> edit;
    std::string message;  // after "cutseq: cannot build the table: "
  } cases[] = {
      {"a record grown into the next",
       [](json& d) {
         // A second actor makes the record 40 bytes, 360..399, which covers the first 8 bytes of
         // the next one. Its frameOffset falls on that record's actorCount, so the message sets
         // the low two bytes of frameOffset, the first five characters of its hex text, against 01
         // 00.
         json& record = d["records"][0];
         record["actorCount"] = 2;
         record["actors"].push_back(record["actors"][0]);
         record["actors"][1]["objectSlot"] = 9;
       },
       "cut-scene 1's record (bytes 360..399) and cut-scene 2's record (bytes 392..423) share "
       "bytes 392..399 but differ first in actorCount of cut-scene 2's record (bytes 392..393): "
       "01 00 against " +
           HexOfInt32(listing["records"][0]["actors"][0]["frameOffset"]).substr(0, 5) +
           "; \"recordOffset\": null in entries[1] gives cut-scene 2's record a place of its own "
           "(or in entries[0], cut-scene 1's)"},
      {"a record grown past the end",
       [](json& d) {
         // The last record has no neighbour to run into: at 40 bytes it reaches 431, 8 bytes past
         // the end.
         json& record = d["records"][1];
         record["actorCount"] = 2;
         record["actors"].push_back(record["actors"][0]);
       },
       "cut-scene 2's record (bytes 392..431) runs past the end of the file (424 bytes) with "
       "bytes that are not zero (bytes 424..431); \"recordOffset\": null in entries[1] gives "
       "cut-scene 2's record a place of its own"},
      {"fileLength deleted", [](json& d) { d.erase("fileLength"); },
       recordOne + " runs past the end of the file (360 bytes) with bytes that are not zero "
                   "(bytes 360..391); the document gives no fileLength, so the file ends after "
                   "the offset table and the records given new places"},
      {"uncovered bytes over the header",
       [](json& d) {
         // One byte laid over the first character of the header. The message offers no null
         // recordOffset here, since neither side is a record.
         d["uncovered"] = {{{"offset", 0}, {"base64", "QQ=="}}};
       },
       "the header (bytes 0..7) and uncovered run 0 (byte 0) share byte 0 but differ first in "
       "byte 0 of uncovered run 0 (byte 0): 41 against " +
           HexOfInt16(listing["header"].get<std::string>()[0]).substr(0, 2)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    json document = listing;
    each.edit(document);
    const CutseqRun run = Build(WriteDocument("doc.json", document), dir / "out.bin");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: cannot build the table: " + each.message + "\n");
    // The cases share one directory, so a file left by one of them would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  }
}

// Each actor added through a new place leaves the old place as zero bytes; --compact lays the
// table out again with nothing between its records.
TEST_F(BuildTest, CompactTakesBackWhatEditsThroughNewPlacesLeftBehind) {
  const Bytes original = testing::SampleTable(44, 1).bytes();
  WriteFileBytes(dir / "t.bin", original);
  json listing = ListJson(dir / "t.bin");
  std::vector<std::uint64_t> lengths{original.size()};
  for (int cycle = 0; cycle < 3; ++cycle) {
    json& record = listing["records"][2];
    record["actorCount"] = record["actorCount"].get<int>() + 1;
    record["actors"].push_back(record["actors"][0]);
    // Needed in every round, since the listing read back gives the record's actual offset again,
    // and the record has grown by 8 bytes since.
    listing["entries"][2]["recordOffset"] = nullptr;
    const CutseqRun grown = Build(WriteDocument("grown.json", listing), dir / "t.bin");
    ASSERT_EQ(grown.exitCode, 0) << grown.err;
    listing = ListJson(dir / "t.bin");
    lengths.push_back(listing["fileLength"]);
  }
  // The record is added at the end with two, three and then four actors, 40, 48 and 56 bytes,
  // while its old places stay in the file: 1768 bytes become 1808, 1856 and 1912.
  EXPECT_EQ(lengths, (std::vector<std::uint64_t>{original.size(), original.size() + 40,
                                                 original.size() + 40 + 48,
                                                 original.size() + 40 + 48 + 56}));

  // grown.json still holds the document of the last round, so this compacts the same table that
  // t.bin now contains.
  const CutseqRun compacted = Build(dir / "grown.json", dir / "compact.bin", {"--compact"});
  ASSERT_EQ(compacted.exitCode, 0) << compacted.err;
  const json compact = ListJson(dir / "compact.bin");
  // 43 records of one actor and cut-scene 3 with four, one after another in cut-scene order.
  EXPECT_EQ(compact["fileLength"], 360 + 43 * 32 + (24 + 4 * 8));
  EXPECT_TRUE(compact["uncovered"].empty());
  // Walks the expected offsets: each record must start where the one before it ends, and its
  // content, views included, must be as it was before compacting.
  std::int64_t next = 360;
  for (std::size_t i = 0; i < 44; ++i) {
    EXPECT_EQ(compact["entries"][i]["recordOffset"], next) << i;
    next += 24 + 8 * static_cast<std::int64_t>(compact["records"][i]["actors"].size());
    EXPECT_EQ(compact["records"][i], listing["records"][i]) << i;
  }

  // A package's document compacts into a package; what lies past its 30 records goes.
  WriteFileBytes(dir / "t.pak", testing::PackageOf(original));
  WriteDocument("package.json", ListJson(dir / "t.pak"));
  ASSERT_EQ(Build(dir / "package.json", dir / "compact.pak", {"--compact"}).exitCode, 0);
  const json package = ListJson(dir / "compact.pak");
  // The 30 cut-scenes of a package keep their one actor, and the other 14 get bare 24-byte
  // records: 360 + 960 + 336 = 1656 bytes.
  EXPECT_EQ(package["fileLength"], 360 + 30 * 32 + 14 * 24);
  EXPECT_TRUE(package["uncovered"].empty());
}

TEST_F(BuildTest, ReadmeExampleChangesOneSlotOfAPackage) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so no shell is started on Windows.
  GTEST_SKIP() << "it runs the README's example in a POSIX shell, with jq, grep and tail";
#endif
  const Bytes table = testing::SampleTable(30, 3).bytes();
  WriteFileBytes(dir / "cutseq.pak", testing::PackageOf(table, 9));
  // The tested program's directory goes first in PATH, so that the plain name cutseq finds it. The
  // steps are joined by &&, so a failing step ends the script. records[2] is cut-scene 3, and the
  // last of the two lines that grep adds after its heading is that of actors[1].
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
  // pclose waits for the shell and gives its exit status. The last pipeline reports only the
  // status of tail, so whether the edit arrived is judged by the printed line below.
  ASSERT_EQ(::pclose(shell), 0) << out;
  EXPECT_THAT(out, ::testing::StartsWith("    slot 8 "));
}

}  // namespace
}  // namespace quindle
