/*
 * Tests how a cut-scene table is opened, whether it is plain or in a package, and how failures on
 * the way are worded. ReadCutSceneFile takes an open file and gives the path, the kind, the header
 * and a readable table; the records come only with a later call of ReadCutSceneFileRecords. Plain
 * tables are read in place, while a package is unpacked into memory or, when the caller supplies a
 * place, into a scratch file. OpenCutSceneFile starts from a path instead and follows the
 * MissingFile choice.
 */
#include "cutscene/cutscene_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "testsupport/files.h"
#include "testsupport/sparse_file.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::PackageOf;
using testing::ReadFileBytes;
using testing::TableBuilder;
using testing::TempDir;
using testing::WithDeclaredSize;
using testing::WriteFileBytes;

// A table with the header "CUTSEQ01" and one record, cut-scene 2's: 3 actors, 40 frames.
Bytes ThreeActorTable() {
  CutSceneRecord record;
  record.actorCount = 3;
  record.frameCount = 40;
  record.actorEntries = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}};
  TableBuilder table;
  table.SetHeader("CUTSEQ01").AppendRecord(2, record);
  return table.bytes();
}

std::unique_ptr<RandomAccessFile> InMemory(const Bytes& bytes) {
  return std::make_unique<MemoryFile>(bytes);
}

TEST(ReadCutSceneFile, ThePlainTableIsReadWhereItLies) {
  const Bytes table = ThreeActorTable();
  bool askedForAScratchFile = false;
  auto file = ReadCutSceneFile("/x/cutseq.bin", InMemory(table), [&] {
    askedForAScratchFile = true;
    return fs::path("/nowhere");
  });
  ASSERT_TRUE(file);
  EXPECT_FALSE(askedForAScratchFile);
  EXPECT_EQ(file->path, "/x/cutseq.bin");
  // A plain table gives false and a package true. The last number is the record count that the
  // records then show: 44 here, 30 for the package below.
  EXPECT_EQ(file->kind, (TableKind{false, 5, 44}));
  EXPECT_EQ(file->table.header, "CUTSEQ01");
  EXPECT_EQ(file->data->Size(), table.size());

  // recordCount and record() are checked only after this call, which fills in the table of the
  // same object.
  ASSERT_TRUE(ReadCutSceneFileRecords(*file));
  EXPECT_EQ(file->table.recordCount, 44);
  EXPECT_EQ(file->table.record(2).frameCount, 40);
  EXPECT_EQ(file->table.record(2).actorEntries.size(), 3u);
}

TEST(ReadCutSceneFile, APackageIsUnpackedIntoMemoryWithoutAScratchPlace) {
  const Bytes table = ThreeActorTable();
  auto file = ReadCutSceneFile(
      "/x/cutseq.pak",
      InMemory(WithDeclaredSize(PackageOf(table), static_cast<std::int32_t>(table.size() + 10))));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, (TableKind{true, 4, 30}));
  EXPECT_EQ(file->table.header, "CUTSEQ01");
  auto bytes = ReadWholeFile(*file->data);
  ASSERT_TRUE(bytes);
  Bytes expected = table;
  // The package declares ten bytes more than its stream gives. resize fills with zeros, so the
  // expected bytes are the table and then ten zero bytes.
  expected.resize(table.size() + 10);
  EXPECT_EQ(bytes.value(), expected);
  ASSERT_TRUE(ReadCutSceneFileRecords(*file));
  EXPECT_EQ(file->table.recordCount, 30);
}

TEST(ReadCutSceneFile, APackageGoesToTheScratchFileAndIsReadFromThere) {
  TempDir dir;
  fs::path scratch = dir / "CutSeq.bin.tmp";
  // Old content is put in first, so the exact comparison below also shows that nothing of it is
  // left after the table.
  WriteFileBytes(scratch, std::string(5000, 'x'));
  const Bytes table = ThreeActorTable();
  auto file = ReadCutSceneFile("cutseq.pak", InMemory(PackageOf(table)), [&] { return scratch; });
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadFileBytes(scratch), std::string(table.begin(), table.end()));
  // The table file is the scratch file itself: a change on disk shows in it.
  WriteFileBytes(scratch, "CHANGED!");
  EXPECT_EQ(file->data->Size(), 8u);
}

// A package may declare far more than its stream gives: its scratch file reads the same, zero
// bytes after the table, and takes only the room of the table where the file system keeps holes.
TEST(ReadCutSceneFile, TheScratchFileOfALargeDeclaredSizeKeepsItsZerosAsHoles) {
  TempDir dir;
  fs::path scratch = dir / "CutSeq.bin.tmp";
  const Bytes table = ThreeActorTable();
  constexpr std::int32_t kDeclared = std::int32_t{256} << 20;
  auto file =
      ReadCutSceneFile("cutseq.pak", InMemory(WithDeclaredSize(PackageOf(table), kDeclared)),
                       [&] { return scratch; });
  ASSERT_TRUE(file);
  EXPECT_EQ(fs::file_size(scratch), static_cast<std::uintmax_t>(kDeclared));
  EXPECT_EQ(file->table.header, "CUTSEQ01");
  // Starts as 0xFF so that the zeros compared below must come from the read, which covers the last
  // four bytes, from offset 268435452.
  Bytes end(4, 0xFF);
  ASSERT_TRUE(ReadAtZeroFilled(*file->data, kDeclared - 4, end));
  EXPECT_EQ(end, Bytes(4, 0));
  testing::ExpectHoles(scratch);
}

TEST(ReadCutSceneFile, EachFailureNamesTheFileOnce) {
  TempDir dir;
  WriteFileBytes(dir / "file", "a file, not a folder");
  TableBuilder negativeOffset;
  negativeOffset.SetEntry(4, -9);
  const Bytes negativeTable = negativeOffset.bytes();
  struct Case {
    const char* name;
    const char* chosen;
    Bytes bytes;
    bool records;       // the failure comes with the records, not on opening
    bool scratchPlace;  // a package's table goes to a scratch file below a file, else memory
    std::string description;
  };
  // Its parent is a regular file, so nothing can be created there and an attempt to write the
  // scratch file fails.
  fs::path blockedScratch = dir / "file" / "CutSeq.bin.tmp";
  // The short package has the blocked scratch place too, yet its failure is about unpacking. A
  // negative offset does not stop the opening: it is found when the records are read. The last
  // text ends after the colon, and the reason that follows is left open.
  const Case cases[] = {
      {"short package", "/in/cutseq.pak", Bytes{1, 0, 0, 0}, false, true,
       "cannot unpack /in/cutseq.pak: the file is only 4 bytes long and holds no compressed "
       "data"},
      {"negative offset", "/in/cutseq.bin", negativeTable, true, true,
       "/in/cutseq.bin: cut-scene 4 has a negative record offset (-9)"},
      {"negative offset in a package", "/in/cutseq.pak", PackageOf(negativeTable), true, false,
       "/in/cutseq.pak: cut-scene 4 has a negative record offset (-9)"},
      {"scratch file below a file", "/in/cutseq.pak", PackageOf(ThreeActorTable()), false, true,
       "cannot write " + blockedScratch.string() + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFilePlace place;
    // An empty place means that a package's table is unpacked into memory, so its failure names
    // the package and no scratch file.
    if (c.scratchPlace) place = [&] { return blockedScratch; };
    auto file = ReadCutSceneFile(c.chosen, InMemory(c.bytes), place);
    std::string description;
    if (c.records) {
      ASSERT_TRUE(file);
      const auto read = ReadCutSceneFileRecords(*file);
      ASSERT_FALSE(read);
      description = DescribeCutSceneFileFailure(read.error());
    } else {
      ASSERT_FALSE(file);
      description = DescribeCutSceneFileFailure(file.error());
    }
    // Only the start is compared, as long as the expected text, since the reason for a refused
    // write is not fixed here.
    EXPECT_EQ(description.substr(0, c.description.size()), c.description);
  }
}

// A failed read names the file that it met, not the chosen file besides; a failure about the
// content names the chosen file; paths show escaped, on one line.
TEST(DescribeCutSceneFileFailure, PathsShowOnceAndEscaped) {
  const IoFailure readFailed{IoOperation::Read, IoError::NoSpace, "/tmp/CutSeq.bin.tmp"};
  EXPECT_EQ(DescribeCutSceneFileFailure(TableReadFailure{"/in/cutseq.pak", readFailed}),
            "cannot read /tmp/CutSeq.bin.tmp: the disk is full");
#ifndef _WIN32
  EXPECT_EQ(
      DescribeCutSceneFileFailure(TableReadFailure{"/in/a\nb.bin", NegativeRecordOffset{1, -1}}),
      "/in/a\\nb.bin: cut-scene 1 has a negative record offset (-1)");
#endif
  EXPECT_EQ(DescribeCutSceneFileFailure(ScratchFileFailure{
                IoFailure{IoOperation::Write, IoError::AccessDenied, "/opt/CutSeq.bin.tmp"}}),
            "cannot write /opt/CutSeq.bin.tmp: access denied");
}

TEST(OpenCutSceneFile, OpensFromDiskAsMissingSays) {
  TempDir dir;
  const fs::path missingTable = dir / "cutseq.bin";
  auto refused = OpenCutSceneFile(missingTable, MissingFile::Fail);
  ASSERT_FALSE(refused);
  ASSERT_TRUE(std::holds_alternative<IoFailure>(refused.error()));
  EXPECT_EQ(std::get<IoFailure>(refused.error()).code, IoError::NotFound);
  EXPECT_FALSE(fs::exists(missingTable));

  // An empty file opens without failure: its header reads as eight zero bytes, and the file itself
  // stays 0 bytes long.
  auto created = OpenCutSceneFile(missingTable, MissingFile::CreateEmpty);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->table.header, std::string(8, '\0'));
  EXPECT_EQ(fs::file_size(missingTable), 0u);

  // A package that cannot be opened is one that cannot be unpacked.
  fs::create_directory(dir / "cutseq.pak");
  auto folder = OpenCutSceneFile(dir / "cutseq.pak", MissingFile::CreateEmpty);
  ASSERT_FALSE(folder);
  // For a package even a failure to open arrives as PakFailure, where the missing plain table
  // above gave IoFailure directly.
  ASSERT_TRUE(std::holds_alternative<PakFailure>(folder.error()));
  EXPECT_EQ(DescribeCutSceneFileFailure(folder.error()),
            "cannot open " + (dir / "cutseq.pak").string() + ": it is a folder, not a file");
}

}  // namespace
}  // namespace quindle
