/*
 * Runs the check command on tables and packages written to a temporary directory, and compares its
 * report and exit code with what each fixture must give: 1 when there is something to report, 0
 * when there is not. Fixtures start from a table built in memory, then have an offset, a record,
 * the compressed stream or the declared size altered. Expected byte ranges are computed from the
 * built table's size, counting 24 bytes for a record and 8 more for each actor entry, so a change
 * to the record layout must be followed in these sums.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

using testing::CutseqRun;
using ::testing::HasSubstr;
using testing::Lines;
using testing::RunCutseq;
using testing::TableBuilder;
using testing::TempDir;
using testing::WithDeclaredSize;
using testing::WriteFileBytes;

// 44 records of two actors each, one after another, every slot within 0..500.
TableBuilder CleanTable() { return testing::SampleTable(kTableEntryCount, 2); }

// A clean package's table: 30 records of two actors each, then records 31 to 44 Empty (the
// viewer does not show them) or left zero (pointing at the header).
TableBuilder PackageTable() {
  // The unused tail takes both forms on purpose: 31 to 40 share one Empty record, and 41 to 44
  // keep offset 0. In a plain table an offset of 0 is a finding, so this table is meant to be used
  // packed, where the clean test expects no report about it.
  TableBuilder table = testing::SampleTable(kPackageRecordCount, 2);
  CutSceneRecord empty;
  table.AppendRecord(31, empty);
  for (int number = 32; number <= 40; ++number) table.SetEntry(number, table.RecordOffset(31));
  return table;
}

// A clean table whose cut-scene 44 is record, appended at the end.
Bytes WithLastRecord(const CutSceneRecord& record) {
  // The new record starts where the clean table ended, so its offset equals CleanTable().size(),
  // and the expected ranges for cut-scene 44 are counted from there. The bytes of the former
  // record 44 stay in the table with no entry pointing at them.
  TableBuilder table = CleanTable();
  table.AppendRecord(44, record);
  return table.bytes();
}

Bytes Packed(const TableBuilder& table) { return testing::PackageOf(table.bytes(), 9); }

// One damaged file and what check must say about it. Each finding is matched as the beginning of a
// report line after the path, so it may stop before a part that the case does not pin down.
struct CheckCase {
  const char* name;
  const char* fileName;
  Bytes bytes;
  std::vector<std::string> findings;  // each appears in one line of the report
};

// Builds the fixtures anew from CleanTable(), so that an alteration in one case cannot reach
// another.
std::vector<CheckCase> CheckCases() {
  const auto size = static_cast<std::int32_t>(CleanTable().size());
  const std::int32_t first = CleanTable().RecordOffset(1);
  // The range for a record that claims five actors but brings two: 24 bytes and 5 * 8 = 40 more
  // would reach to size + 63, while the table ends after 24 + 16 bytes, at size + 40.
  const std::string lastRange = std::to_string(size) + " to " + std::to_string(size + 24 + 40 - 1);
  Bytes damaged = Packed(CleanTable());
  // Bytes 0 to 3 hold the declared size, so byte 5 is the second byte of the zlib header. The two
  // header bytes, read as one big-endian number, must be a multiple of 31; flipping the lowest bit
  // moves the number by one and breaks that.
  damaged[5] ^= 0x01;  // the stream's header check fails before it gives anything
  Bytes cutShort = Packed(CleanTable());
  // Ten bytes are more than the four of the zlib check value, so part of the compressed data is
  // lost too. How much still inflates depends on the compressor, which is why the expected finding
  // ends before the byte count.
  cutShort.resize(cutShort.size() - 10);
  Bytes trailing = Packed(CleanTable());
  // The stream itself stays whole; the added bytes lie after its check value.
  trailing.insert(trailing.end(), {1, 2, 3});
  const std::int32_t unpackedSize = size;
  Bytes shortRecord = WithLastRecord(testing::RecordOf(0, 0, 0, {}));
  // Leaves 20 of the record's 24 bytes, so that not even the part before the actor entries fits.
  // The report must still give the full range, size to size + 23.
  shortRecord.resize(static_cast<std::size_t>(size) + 20);

  // The values sit on the edges of the rules: an offset equal to the size is already past the end,
  // and 359 is the last offset inside the header and offset table. Of the slots -2, 500 and 501
  // the middle one is allowed, so actor 2 has no finding listed. A shared two-actor record covers
  // 24 + 2 * 8 = 40 bytes, hence first to first + 39. For the packed clean table, whose records 31
  // to 44 all have two actors, the first and the last finding stand for the rest.
  return {
      {"offset at the end",
       "cutseq.bin",
       CleanTable().SetEntry(7, size).bytes(),
       {"cut-scene 7: record offset " + std::to_string(size) + " is at or past the end"}},
      {"offset past the end",
       "cutseq.bin",
       CleanTable().SetEntry(9, size + 1000).bytes(),
       {"cut-scene 9: record offset " + std::to_string(size + 1000) + " is at or past the end"}},
      {"negative offset",
       "cutseq.bin",
       CleanTable().SetEntry(3, -8).bytes(),
       {"cut-scene 3: record offset -8 is negative"}},
      {"actor entries past the end",
       "cutseq.bin",
       WithLastRecord(testing::RecordOf(5, 0, 0, {{0, 1, 1}, {0, 2, 1}})),
       {"cut-scene 44: the record and its 5 actor entries (bytes " + lastRange +
        ") run past the end of the table (" + std::to_string(size + 24 + 16) + " bytes)"}},
      {"record past the end",
       "cutseq.bin",
       shortRecord,
       {"cut-scene 44: the record and its 0 actor entries (bytes " + std::to_string(size) + " to " +
        std::to_string(size + 23) + ") run past the end of the table (" +
        std::to_string(size + 20) + " bytes)"}},
      {"actor count -3",
       "cutseq.bin",
       WithLastRecord(testing::RecordOf(-3, 0, 0, {})),
       {"cut-scene 44: actor count -3 is outside 0..99"}},
      {"actor count 150",
       "cutseq.bin",
       WithLastRecord(testing::RecordOf(150, 0, 0, {})),
       {"cut-scene 44: actor count 150 is outside 0..99"}},
      {"offsets in the header and the offset table",
       "cutseq.bin",
       CleanTable().SetEntry(5, 100).SetEntry(6, 0).SetEntry(7, 359).bytes(),
       {"cut-scene 5: record offset 100 lies in the header or the offset table (below 360); the "
        "record is read from those bytes",
        "cut-scene 6: record offset 0 lies in the header or the offset table",
        "cut-scene 7: record offset 359 lies in the header or the offset table"}},
      {"package records beyond 30 that are not Empty",
       "cutseq.pak",
       Packed(CleanTable()),
       {"cut-scene 31: actor count 2, but the viewer shows only cut-scenes 1 to 30 of a package",
        "cut-scene 44: actor count 2, but the viewer shows only cut-scenes 1 to 30 of a package"}},
      {"object slots outside",
       "cutseq.bin",
       WithLastRecord(testing::RecordOf(3, 0, 0, {{0, -2, 1}, {0, 500, 1}, {0, 501, 1}})),
       {"cut-scene 44: actor 1: object slot -2 is outside -1..500",
        "cut-scene 44: actor 3: object slot 501 is outside -1..500"}},
      {"shared record",
       "cutseq.bin",
       CleanTable().SetEntry(2, first).bytes(),
       {"cut-scene 2: its record (bytes " + std::to_string(first) + " to " +
        std::to_string(first + 39) + ") overlaps the record of cut-scene 1"}},
      // Cut-scenes 3 and 4 start inside cut-scene 1's record and read counts outside 1..99
      // from its values, so each covers 24 bytes.
      {"overlapping records",
       "cutseq.bin",
       CleanTable().SetEntry(3, first + 8).SetEntry(4, first + 16).bytes(),
       {"cut-scene 3: its record (bytes " + std::to_string(first + 8) + " to " +
            std::to_string(first + 31) + ") overlaps the record of cut-scene 1",
        "cut-scene 4: its record (bytes " + std::to_string(first + 16) + " to " +
            std::to_string(first + 39) + ") overlaps the records of cut-scenes 1, 3"}},
      {"damaged stream",
       "cutseq.pak",
       damaged,
       {"package: the compressed stream is damaged after giving 0 bytes; the package declares " +
        std::to_string(size) + ", so the table reads as zero from byte 0 on"}},
      {"stream ends early",
       "cutseq.pak",
       cutShort,
       {"package: the compressed stream is cut short after giving "}},
      {"declared larger",
       "cutseq.pak",
       WithDeclaredSize(Packed(CleanTable()), unpackedSize + 16),
       {"package: the compressed stream inflates to " + std::to_string(unpackedSize) +
        " bytes; the package declares " + std::to_string(unpackedSize + 16) +
        ", so the table reads as zero from byte " + std::to_string(unpackedSize) + " on"}},
      {"declared smaller",
       "cutseq.pak",
       WithDeclaredSize(Packed(CleanTable()), unpackedSize - 16),
       {"package: the compressed stream inflates to " + std::to_string(unpackedSize) +
        " bytes; the package declares " + std::to_string(unpackedSize - 16) +
        ", so the table is cut at the declared size"}},
      {"trailing bytes",
       "cutseq.pak",
       trailing,
       {"package: 3 bytes follow the end of the compressed stream"}},
  };
}

// Looks for the listed findings and lets other lines pass, since one alteration can bring further
// findings with it. Findings belong to standard output, so the error output must stay empty
// although the exit code is 1.
TEST(CheckCommand, EachFindingIsReportedAndExitsWithOne) {
  for (const CheckCase& each : CheckCases()) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    const auto path = dir / each.fileName;
    WriteFileBytes(path, each.bytes);
    const CutseqRun run = RunCutseq({"check", path.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    for (const std::string& finding : each.findings) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& line) {
                                // Anchoring at the path also checks that a report line names its
                                // file first; a search anywhere in the line would accept a finding
                                // with the wrong prefix.
                                return line.starts_with(path.string() + ": " + finding);
                              }))
          << "missing: " << finding << "\nreport:\n"
          << run.out;
    }
    // The check command must leave the file as it was, damaged or not.
    EXPECT_EQ(testing::ReadBytes(path), each.bytes);
  }
}

// A package's fixtures, each with the one line check reports about its stream. The table is
// packed at level 0, one stored block, so that a stream cut after n bytes of it gives exactly n.
TEST(CheckCommand, PackageFindingsSayWhatTheStreamGaveAndWhatThatMeansForTheTable) {
  const Bytes table = PackageTable().bytes();
  const auto size = static_cast<std::int32_t>(table.size());
  const Bytes stored = testing::PackageOf(table, 0);
  // The zlib header takes 2 bytes; a stored block's header takes 5: one with the block type, then
  // the length and its complement in two bytes each. Table data therefore starts at byte 11 of the
  // package.
  constexpr std::size_t kStoredDataStart = 4 + 2 + 5;  // size, zlib header, block header
  // Keeps 11 + 1000 bytes. The 30 records of 40 bytes alone make the table longer than 1000 bytes,
  // so the cut falls inside the stored data and the stream gives exactly 1000.
  const Bytes cutAt1000(stored.begin(), stored.begin() + kStoredDataStart + 1000);
  Bytes wrongCheckValue = Packed(PackageTable());
  // The last byte belongs to the check value that ends a zlib stream, so all the data still
  // inflates and just the comparison at the end fails.
  wrongCheckValue.back() ^= 0x01;
  const std::string all = std::to_string(size);

  // The cut stream gives 1000 bytes in three of its cases' declared sizes: the full size leaves a
  // tail of zeros, 480 cuts the table, and 1000 fits exactly. The wording about the table depends
  // on this comparison and not on the kind of damage, as the two cases with a wrong check value
  // show.
  const struct {
    const char* name;
    Bytes package;
    std::string line;
  } cases[] = {
      {"cut short below the declared size", cutAt1000,
       "the compressed stream is cut short after giving 1000 bytes; the package declares " + all +
           ", so the table reads as zero from byte 1000 on"},
      {"cut short after the declared size", WithDeclaredSize(cutAt1000, 480),
       "the compressed stream is cut short after giving 1000 bytes; the package declares 480, so "
       "the table is cut at the declared size"},
      {"cut short at the declared size", WithDeclaredSize(cutAt1000, 1000),
       "the compressed stream is cut short after giving 1000 bytes; the package declares 1000, "
       "so the table is complete"},
      {"wrong check value", wrongCheckValue,
       "the compressed stream gives all its " + all +
           " bytes, but they do not match its check value; the package declares " + all +
           ", so the table is complete"},
      {"wrong check value, declared larger", WithDeclaredSize(wrongCheckValue, size + 16),
       "the compressed stream gives all its " + all +
           " bytes, but they do not match its check value; the package declares " +
           std::to_string(size + 16) + ", so the table reads as zero from byte " + all + " on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "cutseq.pak";
    WriteFileBytes(path, c.package);
    const CutseqRun run = RunCutseq({"check", path.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto lines = Lines(run.out);
    // Stops the test here when the report is empty, since the next line reads the first element.
    ASSERT_FALSE(lines.empty());
    // The line about the stream must come first and match in full. Lines after it are not
    // compared, because a table that is cut or filled with zeros can have findings of its own.
    EXPECT_EQ(lines[0], path.string() + ": package: " + c.line);
  }
}

// The counterpart of the damaged fixtures: values at the edge of what is allowed must bring no
// finding, in a plain table and in a package.
TEST(CheckCommand, CleanTableAndPackageHaveNothingToReport) {
  TempDir dir;
  TableBuilder table = CleanTable();
  // Slots -1 and 500 are the bounds that the viewer shows; an Empty cut-scene is a normal row.
  table.AppendRecord(44, testing::RecordOf(2, 0, 0, {{0, -1, 1}, {0, 500, 1}}));
  // Appended after record 44, so the records no longer lie in the order of their numbers, and the
  // former records 2 and 44 are left without an entry. Neither may be reported.
  table.AppendRecord(2, testing::RecordOf(0, 0, 0, {}));
  WriteFileBytes(dir / "cutseq.bin", table.bytes());
  // The same edges in a package, with the slots in cut-scene 30, the last one that the viewer
  // shows there.
  TableBuilder package = PackageTable();
  package.AppendRecord(30, testing::RecordOf(2, 0, 0, {{0, -1, 1}, {0, 500, 1}}));
  package.AppendRecord(2, testing::RecordOf(0, 0, 0, {}));
  WriteFileBytes(dir / "cutseq.pak", Packed(package));
  for (const char* name : {"cutseq.bin", "cutseq.pak"}) {
    SCOPED_TRACE(name);
    const CutseqRun run = RunCutseq({"check", (dir / name).string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Comparing the whole output, not a part of it, is what rules out a stray finding.
    EXPECT_EQ(run.out, (dir / name).string() + ": nothing to report\n");
  }
}

// Reading records stops at the first negative offset, but checking offsets goes on to the end. The
// whole report is compared, so the order of the lines, by cut-scene with the summary last, is
// tested as well.
TEST(CheckCommand, AfterANegativeOffsetTheLaterOffsetsAreStillChecked) {
  TempDir dir;
  const auto size = static_cast<std::int32_t>(CleanTable().size());
  TableBuilder table = CleanTable();
  // Placed before the first negative offset, so this record is still read and its count reported.
  // It adds 24 bytes, which is why the report gives the table's size as size + 24.
  table.AppendRecord(2, testing::RecordOf(150, 0, 0, {}));
  // Entry 3 stops the reading. Entry 5 shows that a second negative offset gets its own line, and
  // entry 6 that other offset checks go on too; size + 100 lies beyond the table's end at size +
  // 24. Entry 4 stays valid and has no line.
  table.SetEntry(3, -8).SetEntry(5, -1).SetEntry(6, size + 100);
  const auto path = dir / "cutseq.bin";
  WriteFileBytes(path, table.bytes());
  const CutseqRun run = RunCutseq({"check", path.string()});
  EXPECT_EQ(run.exitCode, 1);
  const std::string name = path.string() + ": ";
  EXPECT_EQ(
      Lines(run.out),
      (std::vector<std::string>{
          name + "cut-scene 2: actor count 150 is outside 0..99; no actors are listed",
          name + "cut-scene 3: record offset -8 is negative; the viewer cannot read the table",
          name + "cut-scene 5: record offset -1 is negative; the viewer cannot read the table",
          name + "cut-scene 6: record offset " + std::to_string(size + 100) +
              " is at or past the end of the table (" + std::to_string(size + 24) +
              " bytes); it reads as an empty cut-scene",
          name + "cut-scenes 3 to 44: records not read, since reading stops at the first "
                 "negative record offset; only their offsets were checked",
      }));
}

// The same table is checked plain and packed against one names file. The results differ because a
// package's slots are looked up among the names of game version 4.
TEST(CheckCommand, WithObjectsSlotsWithoutANameInTheVersionsColumnAreReported) {
  TempDir dir;
  TableBuilder table;
  // Records 31 to 44 are Empty, so that the package shows all that it holds.
  for (int number = 1; number <= kTableEntryCount; ++number) {
    // The middle value of an actor is its object slot. The comparison turns into 1 for cut-scene 2
    // and 0 for the others, so slot 1 is used exactly once in the table.
    table.AppendRecord(
        number, number > kPackageRecordCount
                    ? testing::RecordOf(0, 0, 0, {})
                    : testing::RecordOf(
                          2, 0, 0, {{0, 0, 1}, {0, static_cast<std::int16_t>(number == 2), 1}}));
  }
  testing::ObjectIdFileContent content;
  // Lists are indexed by version minus one. Version 4 gets a name for slot 0 alone, version 5 for
  // slots 0 and 1, so slot 1 is what tells the two columns apart.
  content.objectNames[4 - 1] = {"Lantern Keeper"};
  content.objectNames[5 - 1] = {"Lantern Keeper", "Mill Wheel"};
  const auto objects = dir / "objects.dat";
  WriteFileBytes(objects, testing::ObjectIdFileBytes(content));
  WriteFileBytes(dir / "cutseq.bin", table.bytes());
  WriteFileBytes(dir / "cutseq.pak", Packed(table));

  const CutseqRun plain =
      RunCutseq({"check", (dir / "cutseq.bin").string(), "--objects", objects.string()});
  // No finding here means that the plain table was not held against version 4's list, where slot 1
  // has no name.
  EXPECT_EQ(plain.exitCode, 0) << plain.out;

  const CutseqRun package =
      RunCutseq({"check", (dir / "cutseq.pak").string(), "--objects", objects.string()});
  EXPECT_EQ(package.exitCode, 1);
  // One line in all: slot 0 has a name in version 4, so the other actors pass, and the second
  // actor of cut-scene 2 is the one left.
  EXPECT_EQ(package.out, (dir / "cutseq.pak").string() +
                             ": cut-scene 2: actor 2: object slot 1 has no name for game "
                             "version 4\n");
}

}  // namespace
}  // namespace quindle
