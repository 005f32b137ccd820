/*
 * Feeds ReadObjectIDs object files built in memory and checks the tables or the exact error text.
 * A file is six sections in a fixed order; each is a 32-bit count and then its entries, a 32-bit
 * length with that many bytes of name and, from section 3 on, a 32-bit value. Nothing marks where
 * a section starts, so a reader that takes a field too many or too few goes wrong in what follows;
 * FileWithSection therefore puts known names around the section under test. The last tests watch
 * the reads themselves and let the file access fail.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "objectid/objectid.h"
#include "tests/objectid/object_file.h"
#include "testsupport/objectid_builder.h"
#include "testsupport/recording_file.h"

namespace quindle {
namespace {

using testing::MemoryFileOf;
using testing::ObjectIdFileBuilder;
using testing::ObjectIdFileBytes;
using testing::ObjectIdFileContent;
using testing::ReadObjectIdBytes;

// The game version whose column each section (1..6, in file order) fills; section 2 fills the
// mesh names instead.
constexpr int kVersionOfSection[] = {0, 4, 0, 3, 2, 1, 5};

// Hides that section 2 goes to the mesh names and the others to a version's column, so a test can
// loop over section numbers. Entry 0 of kVersionOfSection is a filler that lets the section number
// be the index, and the 0 for section 2 is not reached.
const std::string& NameIn(const ObjectIdTables& tables, int section, int index) {
  if (section == 2) return tables.meshNames.at(index);
  return tables.ObjectName(kVersionOfSection[section], index);
}

// Section 1 fills version 4, which has no values, and section 2 the mesh names, so the two
// sections without values come first.
bool HasValues(int section) { return section >= 3; }

// A file whose section `replaced` consists of the given bytes, while every other section holds
// one entry named "s<section>" (with the value 100 + section where values are stored).
std::string FileWithSection(int replaced, const std::string& sectionBytes) {
  ObjectIdFileBuilder file;
  for (int section = 1; section <= 6; ++section) {
    const std::string name = "s" + std::to_string(section);
    if (section == replaced) {
      file.Raw(sectionBytes);
    } else if (HasValues(section)) {
      file.ValueSection({{name, static_cast<std::uint32_t>(100 + section)}});
    } else {
      file.NameSection({name});
    }
  }
  return file.bytes();
}

// Reads FileWithSection with section holding just name (and the value 0 where values are stored).
auto ReadWithOnlyName(int section, const std::string& name) {
  ObjectIdFileBuilder sectionBytes;
  sectionBytes.Count(1).Name(name);
  // Without the value the reader would take the next section's count for it, and in section 6 it
  // would meet the end of the file.
  if (HasValues(section)) sectionBytes.Value(0);
  return ReadObjectIdBytes(FileWithSection(section, sectionBytes.bytes()));
}

std::vector<std::string> NumberedNames(const std::string& stem, int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

TEST(ReadObjectIDs, SixZeroCountsGiveEmptyNamesZeroValuesAndDefaultMeshNames) {
  auto tables = ReadObjectIdBytes(std::string(24, '\0'));
  ASSERT_TRUE(tables) << tables.error().detail;
  for (int version = 1; version <= 5; ++version) {
    for (int slot = 0; slot <= 500; ++slot) {
      EXPECT_EQ(tables.value()->ObjectName(version, slot), "") << version << "/" << slot;
      EXPECT_EQ(tables.value()->objectValues[version - 1][slot], 0u) << version << "/" << slot;
    }
  }
  for (int i = 0; i <= 80; ++i)
    EXPECT_EQ(tables.value()->meshNames[i], "Mesh " + std::to_string(i));
  EXPECT_EQ(tables.value()->meshNames[0], "Mesh 0");
  EXPECT_EQ(tables.value()->meshNames[80], "Mesh 80");
}

TEST(ReadObjectIDs, SectionsFillTheirColumnsInFileOrder) {
  // Written out byte by byte: one two-character name per section, little-endian values.
  const char kFile[] =
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "v4"  // section 1
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "m0"  // section 2
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "v3"
      "\x04\x03\x02\x01"  // section 3
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "v2"
      "\x11\x22\x33\x44"  // section 4
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "v1"
      "\xFF\xFF\xFF\xFF"  // section 5
      "\x01\x00\x00\x00"
      "\x02\x00\x00\x00"
      "v5"
      "\x00\x00\x00\x80";  // section 6
  // The size is given because the text is full of zero bytes; the 1 taken off is the terminator of
  // the literal, which is no part of the file.
  const std::string bytes(kFile, sizeof kFile - 1);
  auto read = ReadObjectIdBytes(bytes);
  ASSERT_TRUE(read) << read.error().detail;
  const ObjectIdTables& tables = *read.value();
  EXPECT_EQ(tables.ObjectName(4, 0), "v4");
  EXPECT_EQ(tables.meshNames[0], "m0");
  EXPECT_EQ(tables.meshNames[1], "Mesh 1");
  EXPECT_EQ(tables.ObjectName(3, 0), "V3");
  EXPECT_EQ(tables.ObjectName(2, 0), "v2");
  EXPECT_EQ(tables.ObjectName(1, 0), "v1");
  EXPECT_EQ(tables.ObjectName(5, 0), "v5");
  // The low byte comes first: 04 03 02 01 gives 0x01020304. Values are unsigned, so 00 00 00 80 in
  // section 6 is 0x80000000.
  EXPECT_EQ(tables.objectValues[3 - 1][0], 0x01020304u);
  EXPECT_EQ(tables.objectValues[2 - 1][0], 0x44332211u);
  EXPECT_EQ(tables.objectValues[1 - 1][0], 0xFFFFFFFFu);
  EXPECT_EQ(tables.objectValues[5 - 1][0], 0x80000000u);
  EXPECT_EQ(tables.objectValues[4 - 1][0], 0u);
  for (int version = 1; version <= 5; ++version) EXPECT_EQ(tables.ObjectName(version, 1), "");
}

TEST(ReadObjectIDs, ZeroAndNegativeCountsGiveEmptyObjectSectionsAndReadingGoesOn) {
  // Section 2 is left out because a negative count there is an error. INT32_MIN + 1 is the lowest
  // count that passes; INT32_MIN itself is refused.
  for (int section : {1, 3, 4, 5, 6}) {
    for (std::int32_t count : {0, -1, -7, INT32_MIN + 1}) {
      SCOPED_TRACE("section " + std::to_string(section) + ", count " + std::to_string(count));
      auto read =
          ReadObjectIdBytes(FileWithSection(section, ObjectIdFileBuilder().Count(count).bytes()));
      ASSERT_TRUE(read) << read.error().detail;
      EXPECT_EQ(NameIn(*read.value(), section, 0), "");
      // The other sections must still hold their own names, with S3 in upper case, which shows
      // that only the 4 bytes of the count were used up.
      for (int other = 1; other <= 6; ++other) {
        if (other == section) continue;
        const std::string expected = (other == 3 ? "S" : "s") + std::to_string(other);
        EXPECT_EQ(NameIn(*read.value(), other, 0), expected) << "section " << other;
      }
    }
  }
}

// Names from the file take the indexes from 0 and the defaults start right behind them: count 80
// leaves only index 80 as Mesh 80, and count 81 leaves none.
TEST(ReadObjectIDs, MeshSectionCountDecidesTheDefaultNames) {
  const struct {
    const char* what;
    std::string section;
    int firstDefault;  // 81: no defaults
  } cases[] = {
      {"count 0", ObjectIdFileBuilder().Count(0).bytes(), 0},
      {"count 1", ObjectIdFileBuilder().NameSection(NumberedNames("m", 1)).bytes(), 1},
      {"count 80", ObjectIdFileBuilder().NameSection(NumberedNames("m", 80)).bytes(), 80},
      {"count 81", ObjectIdFileBuilder().NameSection(NumberedNames("m", 81)).bytes(), 81},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadObjectIdBytes(FileWithSection(2, c.section));
    ASSERT_TRUE(read) << read.error().detail;
    const auto& meshNames = read.value()->meshNames;
    for (int i = 0; i < c.firstDefault; ++i) {
      EXPECT_EQ(meshNames[i], "m" + std::to_string(i));
    }
    for (int i = c.firstDefault; i <= 80; ++i) EXPECT_EQ(meshNames[i], "Mesh " + std::to_string(i));
    EXPECT_EQ(read.value()->ObjectName(5, 0), "s6");
  }
}

// INT32_MIN is out of range in each section. In section 2 that message also wins over the one for
// negative counts, which is still given for INT32_MIN + 1.
TEST(ReadObjectIDs, UnreadableCountsAreReadErrors) {
  const struct {
    int section;
    std::string sectionBytes;
    std::string detail;
  } cases[] = {
      {1, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 1: count -2147483648 is out of range"},
      {2, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 2: count -2147483648 is out of range"},
      {3, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 3: count -2147483648 is out of range"},
      {4, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 4: count -2147483648 is out of range"},
      {5, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 5: count -2147483648 is out of range"},
      {6, ObjectIdFileBuilder().Count(INT32_MIN).bytes(),
       "section 6: count -2147483648 is out of range"},
      // Negative mesh counts make the first default index fall below 0.
      {2, ObjectIdFileBuilder().Count(-1).bytes(), "section 2: count -1 is negative"},
      {2, ObjectIdFileBuilder().Count(INT32_MIN + 1).bytes(),
       "section 2: count -2147483647 is negative"},
  };
  for (const auto& c : cases) {
    auto read = ReadObjectIdBytes(FileWithSection(c.section, c.sectionBytes));
    ASSERT_FALSE(read) << c.detail;
    EXPECT_EQ(read.error().code, ObjectIdError::ReadError);
    EXPECT_EQ(read.error().detail, c.detail);
  }
}

TEST(ReadObjectIDs, FullSectionsFillEveryIndex) {
  ObjectIdFileContent content;
  for (int version = 1; version <= 5; ++version) {
    // 501 names fill slots 0 to 500, and 81 fill mesh indexes 0 to 80, so these are the largest
    // counts that can be read.
    content.objectNames[version - 1] = NumberedNames("v" + std::to_string(version) + "-", 501);
    if (version != 4) {
      for (std::uint32_t slot = 0; slot <= 500; ++slot) {
        // The version sits in the high half and the slot in the low half, so a value in the wrong
        // column or slot shows: version 5, slot 500 is 0x000501F4. Version 4 gets none, as its
        // section has no room for values.
        content.objectValues[version - 1].push_back(static_cast<std::uint32_t>(version) << 16 |
                                                    slot);
      }
    }
  }
  content.meshNames = NumberedNames("m", 81);
  auto read = ReadObjectIdBytes(ObjectIdFileBytes(content));
  ASSERT_TRUE(read) << read.error().detail;
  const ObjectIdTables& tables = *read.value();
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    const std::string stem = (version == 3 ? "V" : "v") + std::to_string(version) + "-";
    EXPECT_EQ(tables.ObjectName(version, 0), stem + "0");
    EXPECT_EQ(tables.ObjectName(version, 500), stem + "500");
    const std::uint32_t high = version == 4 ? 0 : static_cast<std::uint32_t>(version) << 16;
    EXPECT_EQ(tables.objectValues[version - 1][0], high);
    EXPECT_EQ(tables.objectValues[version - 1][500], version == 4 ? 0 : high | 500);
  }
  EXPECT_EQ(tables.meshNames[80], "m80");
}

// One entry more than the table holds is an error, raised once that entry's name has been read
// and before its value: a name that runs past the end of the file is reported as such instead.
TEST(ReadObjectIDs, EntryPastTheTableIsAnErrorAfterItsNameIsRead) {
  const auto objectNames = NumberedNames("o", 501);
  std::vector<std::pair<std::string, std::uint32_t>> objectEntries;
  objectEntries.reserve(objectNames.size());
  for (const std::string& name : objectNames) objectEntries.emplace_back(name, 1);
  const auto meshNames = NumberedNames("m", 81);

  // The count is written apart from the list, so it can promise entry 502 while the 501 names stop
  // before it; the caller then adds the last entry whole, empty or cut short.
  const auto names = [](int count, const std::vector<std::string>& list) {
    ObjectIdFileBuilder section;
    section.Count(count);
    for (const std::string& name : list) section.Name(name);
    return section;
  };
  const auto valued = [&objectEntries](int count) {
    ObjectIdFileBuilder section;
    section.Count(count);
    for (const auto& [name, value] : objectEntries) section.Name(name).Value(value);
    return section;
  };
  // The slot is the entry number minus one: entry 502 would need slot 501, and entry 82 mesh index
  // 81. A count that is too large is not refused by itself, so 82 and INT32_MAX fail at the same
  // entry with the same text.
  const struct {
    std::string bytes;  // the whole file
    std::string detail;
  } cases[] = {
      {FileWithSection(1, names(502, objectNames).Name("extra").bytes()),
       "section 1, entry 502: slot 501 outside 0..500"},
      {FileWithSection(1, names(502, objectNames).Name("").bytes()),
       "section 1, entry 502: slot 501 outside 0..500"},
      {FileWithSection(2, names(82, meshNames).Name("extra").bytes()),
       "section 2, entry 82: mesh index 81 outside 0..80"},
      {FileWithSection(2, names(INT32_MAX, meshNames).Name("extra").bytes()),
       "section 2, entry 82: mesh index 81 outside 0..80"},
      // The file ends right after the extra name: no value is needed to find the error.
      {ObjectIdFileBuilder().EmptySections(2).Raw(valued(502).bytes()).Name("extra").bytes(),
       "section 3, entry 502: slot 501 outside 0..500"},
      {ObjectIdFileBuilder().EmptySections(5).Raw(valued(502).bytes()).Name("x").bytes(),
       "section 6, entry 502: slot 501 outside 0..500"},
      // The name itself is cut short.
      {names(502, objectNames).Length(5).Raw("abc").bytes(),
       "section 1: file ends inside entry 502's name"},
      {ObjectIdFileBuilder().EmptySections(1).Raw(names(82, meshNames).bytes()).Length(1).bytes(),
       "section 2: file ends inside entry 82's name"},
  };
  for (const auto& c : cases) {
    auto read = ReadObjectIdBytes(c.bytes);
    ASSERT_FALSE(read) << c.detail;
    EXPECT_EQ(read.error().code, ObjectIdError::ReadError);
    EXPECT_EQ(read.error().detail, c.detail);
  }
}

TEST(ReadObjectIDs, LengthsBelowOneGiveEmptyNamesAndTheNextFieldFollowsAtOnce) {
  // In section 1 the lengths 0, -7 and INT32_MIN give three empty names without using a byte of
  // what follows, and the fourth entry is ab. In section 3 a byte skipped after the length 0 or -3
  // would spoil the values 9 and 10, which come directly behind.
  const std::string bytes = ObjectIdFileBuilder()
                                .Count(4)
                                .Length(0)
                                .Length(-7)
                                .Length(INT32_MIN)
                                .Name("ab")
                                .Count(2)
                                .Length(-1)
                                .Name("hull")
                                .Count(2)
                                .Length(0)
                                .Value(9)
                                .Length(-3)
                                .Value(10)
                                .EmptySections(3)
                                .bytes();
  auto read = ReadObjectIdBytes(bytes);
  ASSERT_TRUE(read) << read.error().detail;
  const ObjectIdTables& tables = *read.value();
  EXPECT_EQ(tables.ObjectName(4, 0), "");
  EXPECT_EQ(tables.ObjectName(4, 1), "");
  EXPECT_EQ(tables.ObjectName(4, 2), "");
  EXPECT_EQ(tables.ObjectName(4, 3), "ab");
  EXPECT_EQ(tables.meshNames[0], "");
  EXPECT_EQ(tables.meshNames[1], "hull");
  EXPECT_EQ(tables.meshNames[2], "Mesh 2");
  EXPECT_EQ(tables.ObjectName(3, 0), "");
  EXPECT_EQ(tables.objectValues[3 - 1][0], 9u);
  EXPECT_EQ(tables.ObjectName(3, 1), "");
  EXPECT_EQ(tables.objectValues[3 - 1][1], 10u);
}

// The length field alone decides where a name ends. In section 3 the b behind the zero byte must
// become B, so the upper-casing may not stop at a zero either.
TEST(ReadObjectIDs, ZeroBytesStayInsideNames) {
  const std::string name("a\0b\0", 4);
  for (int section = 1; section <= 6; ++section) {
    SCOPED_TRACE(section);
    auto read = ReadWithOnlyName(section, name);
    ASSERT_TRUE(read) << read.error().detail;
    EXPECT_EQ(NameIn(*read.value(), section, 0), section == 3 ? std::string("A\0B\0", 4) : name);
  }
}

TEST(ReadObjectIDs, OnlySectionThreeIsUpperCased) {
  // Windows-1252: é ß µ ÿ š œ ž ÷ à þ, and their upper-case forms where the code page has one.
  const std::string mixed = "abz Q9 \xE9 \xDF \xB5 \xFF \x9A \x9C \x9E \xF7 \xE0 \xFE";
  // The upper case has to come from the code page, not from a fixed step: E9 becomes C9, 20 hex
  // lower, but 9A becomes 8A, 10 hex lower, and FF becomes 9F. Taking 20 hex from F7, the division
  // sign, would give D7, the multiplication sign; it stays as it is, and so do DF and B5.
  const std::string upper = "ABZ Q9 \xC9 \xDF \xB5 \x9F \x8A \x8C \x8E \xF7 \xC0 \xDE";
  for (int section = 1; section <= 6; ++section) {
    SCOPED_TRACE(section);
    auto read = ReadWithOnlyName(section, mixed);
    ASSERT_TRUE(read) << read.error().detail;
    EXPECT_EQ(NameIn(*read.value(), section, 0), section == 3 ? upper : mixed);
  }
}

TEST(ReadObjectIDs, BytesAfterTheSixthSectionAreIgnored) {
  const std::string file =
      FileWithSection(6, ObjectIdFileBuilder().ValueSection({{"last", 6}}).bytes());
  // Read as a seventh count, the first would be INT32_MIN, which is refused, and the second
  // INT32_MAX, so success shows that neither is taken for one. The third, 70000 bytes, is longer
  // than a 64 KiB chunk.
  for (const std::string& trailing : {std::string("\x00\x00\x00\x80", 4),
                                      std::string("\xFF\xFF\xFF\x7F"
                                                  "garbage"),
                                      std::string(70000, '\xAB')}) {
    auto read = ReadObjectIdBytes(file + trailing);
    ASSERT_TRUE(read) << read.error().detail;
    EXPECT_EQ(read.value()->ObjectName(5, 0), "last");
    EXPECT_EQ(read.value()->ObjectName(5, 1), "");
  }
}

TEST(ReadObjectIDs, EveryCutShortFileIsAReadError) {
  ObjectIdFileContent content;
  content.objectNames[4 - 1] = {"door", ""};
  content.meshNames = {"hull"};
  content.objectNames[3 - 1] = {"lamp"};
  content.objectValues[3 - 1] = {0x01020304};
  content.objectNames[2 - 1] = {"x"};
  content.objectNames[1 - 1] = {"yy"};
  content.objectNames[5 - 1] = {"gate", "z"};
  content.objectValues[5 - 1] = {5, 6};
  const std::string file = ObjectIdFileBytes(content);
  ASSERT_TRUE(ReadObjectIdBytes(file));
  // The cuts run from an empty file to one byte short, so they fall inside fields and between
  // them; a cut between two fields is reported as ending inside the next one.
  for (std::size_t size = 0; size < file.size(); ++size) {
    auto read = ReadObjectIdBytes(file.substr(0, size));
    ASSERT_FALSE(read) << "cut at " << size;
    EXPECT_EQ(read.error().code, ObjectIdError::ReadError);
    EXPECT_NE(read.error().detail.find(": file ends inside "), std::string::npos)
        << read.error().detail;
  }
  EXPECT_EQ(ReadObjectIdBytes(file.substr(0, 2)).error().detail,
            "section 1: file ends inside the count");
  EXPECT_EQ(ReadObjectIdBytes(file.substr(0, 10)).error().detail,
            "section 1: file ends inside entry 1's name");
  // Section 6 closes the file with the 4-byte value of z, its second entry, so taking off 2 bytes
  // cuts that value.
  EXPECT_EQ(ReadObjectIdBytes(file.substr(0, file.size() - 2)).error().detail,
            "section 6: file ends inside entry 2's value");
}

TEST(ReadObjectIDs, ReadsTheFileOnceFrontToBackInBoundedChunks) {
  ObjectIdFileContent content;
  for (int version = 1; version <= 5; ++version) {
    // Each name takes 4 bytes of length and at least 29 of text, so five columns of 501 come to
    // over 80000 bytes, and the file cannot fit in one chunk of 65536.
    content.objectNames[version - 1] = NumberedNames(std::string(28, 'n'), 501);
  }
  content.meshNames = NumberedNames("mesh", 81);
  const std::string bytes = ObjectIdFileBytes(content);
  ASSERT_GT(bytes.size(), 64u * 1024u);
  const testing::RecordingFile file(Bytes(bytes.begin(), bytes.end()));
  auto read = ReadObjectIDs(file);
  ASSERT_TRUE(read) << read.error().detail;
  EXPECT_EQ(read.value()->ObjectName(5, 500), std::string(28, 'n') + "500");

  ASSERT_FALSE(file.reads().empty());
  std::uint64_t next = 0;
  for (const auto& r : file.reads()) {
    EXPECT_EQ(r.offset, next) << "reads follow one another";
    EXPECT_LE(r.length, 64u * 1024u) << "a chunk at a time";
    next = r.offset + r.length;
  }
  EXPECT_EQ(next, bytes.size()) << "every byte read exactly once";
  // Reading in tiny pieces would pass the checks above; this limit bars it. A file from 64 KiB to
  // just under 128 KiB may take 2 reads.
  EXPECT_LE(file.reads().size(), bytes.size() / (std::size_t{64} * 1024) + 1);
}

// A file whose reads fail from a given offset on, as a failing disk would.
class FailingFile final : public RandomAccessFile {
 public:
  FailingFile(const std::string& bytes, std::uint64_t failFrom)
      : file_(MemoryFileOf(bytes)), failFrom_(failFrom) {}
  std::uint64_t Size() const override { return file_.Size(); }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    // A read that reaches past failFrom_ fails as a whole and delivers no bytes, not even those
    // before that offset. With failFrom_ at 0, a read of one byte or more fails at once.
    if (offset + out.size() > failFrom_) {
      return IoFailure{IoOperation::Read, IoError::Failed, "/disk/Orvane4Objects.dat", EIO};
    }
    return file_.ReadAt(offset, out);
  }

 private:
  MemoryFile file_;
  std::uint64_t failFrom_;
};

// A file that reports more bytes than it delivers, as one cut short while it is read would.
class ShrunkFile final : public RandomAccessFile {
 public:
  ShrunkFile(const std::string& bytes, std::uint64_t reportedSize)
      : file_(MemoryFileOf(bytes)), reportedSize_(reportedSize) {}
  // Size gives the reported figure while ReadAt delivers only what file_ holds, so a shortage
  // first shows when the bytes are read.
  std::uint64_t Size() const override { return reportedSize_; }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    return file_.ReadAt(offset, out);
  }

 private:
  MemoryFile file_;
  std::uint64_t reportedSize_;
};

TEST(ReadObjectIDs, FailuresOfTheFileAccessAreReadErrors) {
  const std::string file = FileWithSection(1, ObjectIdFileBuilder().NameSection({"door"}).bytes());

  // The first read fails, so the error names the field wanted at that moment, the count of section
  // 1, and carries the text of the IoFailure behind it.
  auto failing = ReadObjectIDs(FailingFile(file, 0));
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error().code, ObjectIdError::ReadError);
  EXPECT_EQ(failing.error().detail,
            "section 1: the count: " + DescribeIoFailure({IoOperation::Read, IoError::Failed,
                                                          "/disk/Orvane4Objects.dat", EIO}));

  // The 10 bytes that are there reach to the first o in door, while the full size is reported. No
  // IoFailure is raised here, so the missing bytes must be told as the file's end.
  auto shrunk = ReadObjectIDs(ShrunkFile(file.substr(0, 10), file.size()));
  ASSERT_FALSE(shrunk);
  EXPECT_EQ(shrunk.error().code, ObjectIdError::ReadError);
  EXPECT_EQ(shrunk.error().detail, "section 1: file ends inside entry 1's name");
}

}  // namespace
}  // namespace quindle
