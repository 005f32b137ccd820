/*
 * Tests the package format, a four-byte little-endian signed size followed by a zlib stream, from
 * both sides: UnpackPak and InspectPak read it, PackTable writes it. Unpacking goes by the
 * declared size, so a damaged or short stream still gives a buffer, with zeros where the stream
 * gave nothing, whereas inspection reports how the stream and the declaration differ. Many inputs
 * are made from SmallTable by changing single bytes or the declared size. Tests that lower the
 * process's rights or memory do so in a child process, so that the others are not affected.
 * Failures are checked by type and by text.
 */
#include "cutscene/pak.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/recording_file.h"
#include "testsupport/sanitizers.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::DropRootPrivileges;
#endif
using testing::ReadFileBytes;
using testing::RecordingFile;
using testing::SampleTable;
using testing::TempDir;
using testing::WithDeclaredSize;
using testing::WriteFileBytes;

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Concatenated(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// count must not exceed the size of bytes, or the range would run past its end.
Bytes FirstBytes(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// A table small enough to fit in one stored block when packed at level 0, so that a stream cut
// after n of its bytes gives exactly the table's first n bytes.
const Bytes& SmallTable() {
  // Built once and returned by reference, so begin() and end() from two separate calls belong to
  // the same vector.
  static const Bytes table = SampleTable(30, 5).bytes();
  return table;
}
// Together with the four size bytes this puts the table's first byte at offset 11 of a level 0
// package. A package cut to 4 + 7 + 1000 = 1011 bytes therefore still holds 1000 bytes of the
// table.
constexpr std::size_t kStoredBlockStart = 2 + 5;  // zlib header, stored block header

// A failure to unpack is recorded without ending the test and gives an empty buffer, so the
// caller's loop goes on to its next case.
Bytes Unpacked(const Bytes& package) {
  auto table = UnpackPak(MemoryFile(package));
  if (!table) {
    ADD_FAILURE() << DescribePakFailure(table.error());
    return {};
  }
  return table.value();
}

TEST(UnpackPak, BufferHasTheDeclaredSizeWhateverTheStreamGives) {
  const Bytes& table = SmallTable();
  const auto size = static_cast<std::int32_t>(table.size());
  const Bytes packed = testing::PackageOf(table, 9);
  const Bytes stored = testing::PackageOf(table, 0);

  Bytes badCheckValue = packed;
  // The last byte belongs to the Adler-32 value that closes the zlib stream. The compressed data
  // before it is untouched, so the whole table still comes out.
  badCheckValue.back() ^= 0x01;
  Bytes badStreamHeader = packed;
  // Offset 5 is the second byte of the zlib header, after the four size bytes. zlib refuses such a
  // header before it inflates anything, so the buffer holds only zeros.
  badStreamHeader[5] ^= 0x01;  // (CMF * 256 + FLG) is no longer a multiple of 31
  // Must stay below the table's size: table.size() - storedBytesKept is unsigned and would wrap to
  // a huge count of zeros.
  const std::size_t storedBytesKept = 1000;

  struct Case {
    const char* name;
    Bytes package;
    Bytes expected;
  };
  // Each expected buffer is as long as the package declares: if longer than the table it ends in
  // zeros, if shorter the table is cut off, and bytes after the stream do not count. In the last
  // case the declared size is 100 and the stream is half a zlib header, so 100 zero bytes come
  // out.
  const Case cases[] = {
      {"declared size matches", packed, table},
      {"declared 16 bytes larger", WithDeclaredSize(packed, size + 16),
       Concatenated(table, Bytes(16, 0))},
      {"declared 100 bytes smaller", WithDeclaredSize(packed, size - 100),
       FirstBytes(table, table.size() - 100)},
      {"extra bytes after the stream", Concatenated(packed, Bytes{0xAB, 0xCD, 0xEF, 0, 1, 2, 3}),
       table},
      {"damaged check value", badCheckValue, table},
      {"damaged stream header", badStreamHeader, Bytes(table.size(), 0)},
      {"stream cut short", FirstBytes(stored, 4 + kStoredBlockStart + storedBytesKept),
       Concatenated(FirstBytes(table, storedBytesKept), Bytes(table.size() - storedBytesKept, 0))},
      {"5-byte file", {100, 0, 0, 0, 0x78}, Bytes(100, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Unpacked(c.package), c.expected);
  }
}

TEST(UnpackPak, PackagesThatGiveNoBufferSayWhy) {
  struct Case {
    Bytes package;
    PakFailure failure;
    const char* message;
  };
  const Bytes packed = testing::PackageOf(SmallTable(), 6);
  // Four bytes that declare 100 are refused because a fifth, the first of the stream, is needed.
  // With a stream present, a declared size of zero or less is refused. INT32_MIN, stored as 00 00
  // 00 80, shows that the size is read as signed.
  const Case cases[] = {
      {{},
       PakNoCompressedData{{}, 0},
       "cannot unpack the package: the file is only 0 bytes long and holds no compressed data"},
      {{100},
       PakNoCompressedData{{}, 1},
       "cannot unpack the package: the file is only 1 byte long and holds no compressed data"},
      {{100, 0, 0},
       PakNoCompressedData{{}, 3},
       "cannot unpack the package: the file is only 3 bytes long and holds no compressed data"},
      {{100, 0, 0, 0},
       PakNoCompressedData{{}, 4},
       "cannot unpack the package: the file is only 4 bytes long and holds no compressed data"},
      {WithDeclaredSize(packed, 0), PakNonPositiveSize{{}, 0},
       "cannot unpack the package: its declared unpacked size is 0 bytes"},
      {WithDeclaredSize(packed, -1), PakNonPositiveSize{{}, -1},
       "cannot unpack the package: its declared unpacked size is -1 bytes"},
      {WithDeclaredSize(packed, INT32_MIN), PakNonPositiveSize{{}, INT32_MIN},
       "cannot unpack the package: its declared unpacked size is -2147483648 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto table = UnpackPak(MemoryFile(c.package));
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().index(), c.failure.index());
    if (const auto* empty = std::get_if<PakNoCompressedData>(&table.error())) {
      EXPECT_EQ(*empty, std::get<PakNoCompressedData>(c.failure));
      EXPECT_EQ(empty->fileLength, c.package.size());
    }
    if (const auto* size = std::get_if<PakNonPositiveSize>(&table.error())) {
      EXPECT_EQ(*size, std::get<PakNonPositiveSize>(c.failure));
    }
    EXPECT_EQ(DescribePakFailure(table.error()), c.message);
  }
}

TEST(UnpackPak, ReadsTheSizeOnceAndTheStreamOnce) {
  const Bytes packed = testing::PackageOf(SmallTable(), 9);
  const RecordingFile package(packed);
  ASSERT_TRUE(UnpackPak(package));
  // Each entry is an offset and a length: four bytes for the size, then the whole rest in a single
  // read.
  EXPECT_EQ(package.reads(), (RecordingFile::Reads{{0, 4}, {4, packed.size() - 4}}));

  const RecordingFile emptyTable(WithDeclaredSize(packed, 0));
  ASSERT_FALSE(UnpackPak(emptyTable));
  EXPECT_EQ(emptyTable.reads(), (RecordingFile::Reads{{0, 4}}));

  const RecordingFile failing(packed, 1);
  const auto table = UnpackPak(failing);
  ASSERT_FALSE(table);
  ASSERT_TRUE(std::holds_alternative<IoFailure>(table.error()));
  // A read failure passes through UnpackPak as an IoFailure, and its text gains no words about
  // unpacking.
  EXPECT_EQ(DescribePakFailure(table.error()),
            DescribeIoFailure(std::get<IoFailure>(table.error())));
}

TEST(UnpackPak, MissingPathsAreCreatedOnlyWhenAsked) {
  TempDir dir;
  const fs::path window = dir / "window" / "cutseq.pak";
  fs::create_directory(dir / "window");
  // CreateEmpty makes the missing file first, so the outcome is not a failure to open but an empty
  // package, and the file stays behind with 0 bytes.
  const auto created = UnpackPak(window, MissingFile::CreateEmpty);
  ASSERT_FALSE(created);
  ASSERT_TRUE(std::holds_alternative<PakNoCompressedData>(created.error()));
  EXPECT_EQ(std::get<PakNoCompressedData>(created.error()).path, window);
  EXPECT_EQ(DescribePakFailure(created.error()),
            "cannot unpack " + window.string() +
                ": the file is only 0 bytes long and holds no compressed data");
  ASSERT_TRUE(fs::exists(window));
  EXPECT_EQ(fs::file_size(window), 0u);

  const fs::path tool = dir / "cutseq.pak";
  const auto refused = UnpackPak(tool);  // MissingFile::Fail unless asked otherwise
  ASSERT_FALSE(refused);
  ASSERT_TRUE(std::holds_alternative<IoFailure>(refused.error()));
  EXPECT_EQ(std::get<IoFailure>(refused.error()).code, IoError::NotFound);
  EXPECT_EQ(DescribePakFailure(refused.error()),
            "cannot open " + tool.string() + ": no such file or folder");
  EXPECT_FALSE(fs::exists(tool));

  const auto folder = UnpackPak(dir.path(), MissingFile::CreateEmpty);
  ASSERT_FALSE(folder);
  ASSERT_TRUE(std::holds_alternative<IoFailure>(folder.error()));
  EXPECT_EQ(std::get<IoFailure>(folder.error()).code, IoError::IsDirectory);
}

TEST(UnpackPak, NeverChangesThePackage) {
  const Bytes packed = testing::PackageOf(SmallTable(), 9);
  Bytes damaged = packed;
  damaged[packed.size() / 2] ^= 0xFF;
  const Bytes packages[] = {packed, Concatenated(packed, Bytes(9, 0x55)), damaged,
                            WithDeclaredSize(packed, 0), Bytes{1, 0, 0}};
  TempDir dir;
  const fs::path path = dir / "cutseq.pak";
  for (const Bytes& package : packages) {
    WriteFileBytes(path, TextOf(package));
    // The time is compared as well as the content, since writing the same bytes back would leave
    // the content equal.
    const auto before = fs::last_write_time(path);
    static_cast<void>(UnpackPak(path, MissingFile::CreateEmpty));
    EXPECT_EQ(ReadFileBytes(path), TextOf(package));
    EXPECT_EQ(fs::last_write_time(path), before);
  }

  // It only reads: a package its user may not write still unpacks.
  WriteFileBytes(path, TextOf(packed));
#ifdef _WIN32
  // The read-only attribute binds administrators too, so no child is needed.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::remove);
  const auto table = UnpackPak(path, MissingFile::CreateEmpty);
  EXPECT_TRUE(table && table.value() == SmallTable());
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);  // for TempDir to remove it
#else
  ::chmod(path.c_str(), 0444);
  // Permission bits do not hold root back, so the child gives up root before it opens the file;
  // doing that in the test's own process would affect the tests after it. It exits with 2 when the
  // rights cannot be dropped, with 1 when the table is missing or different, and with 0 on
  // success.
  EXPECT_EXIT(
      {
        if (!DropRootPrivileges()) std::exit(2);
        const auto table = UnpackPak(path, MissingFile::CreateEmpty);
        std::exit(table && table.value() == SmallTable() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

// Runs in a child process: unpacks a package declaring 2147483647 bytes with far less address
// space than that, and exits with 0 when that gave SizeTooLarge.
#ifndef _WIN32
int UnpackWithLittleAddressSpace(const fs::path& path) {
  const rlim_t limit = rlim_t{256} << 20;
  const rlimit addressSpace{limit, limit};
  // The hard limit is lowered along with the soft one and cannot be raised again without
  // privileges, which is why this belongs in a child process. The results tell the failures apart:
  // 2 for no limit set, 1 for another outcome of the unpacking, 3 for a different text.
  if (::setrlimit(RLIMIT_AS, &addressSpace) != 0) return 2;
  const auto table = UnpackPak(path);
  if (table || !std::holds_alternative<PakSizeTooLarge>(table.error())) return 1;
  const std::string expected = "cannot unpack " + path.string() +
                               ": not enough memory for its declared size of 2147483647 bytes";
  return DescribePakFailure(table.error()) == expected ? 0 : 3;
}
#endif

using testing::kAddressSanitizer;

TEST(UnpackPak, SizeTooLargeToAllocateIsAFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "it limits the address space with setrlimit, which Windows has not; a job "
                  "object's memory limit would be its Windows form, but Wine does not enforce it";
#else
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer needs more address space than this test allows";
  }
  TempDir dir;
  const fs::path path = dir / "cutseq.pak";
  WriteFileBytes(path, TextOf(WithDeclaredSize(testing::PackageOf(SmallTable(), 9), INT32_MAX)));
  EXPECT_EXIT(std::exit(UnpackWithLittleAddressSpace(path)), ::testing::ExitedWithCode(0), "");
#endif
}

// Resident memory of this process, in bytes.
#ifndef _WIN32
std::uint64_t ResidentBytes() {
  // The first two numbers of statm are the total and the resident size, counted in pages, hence
  // the multiplication by the page size. If they cannot be read, both stay 0.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}
#endif

TEST(UnpackPak, AHugeDeclaredSizeCostsOnlyThePagesTheStreamFills) {
#ifdef _WIN32
  GTEST_SKIP() << "it measures resident memory through /proc";
#else
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer writes every allocated byte";
  const Bytes package = WithDeclaredSize(testing::PackageOf(SmallTable(), 9), INT32_MAX);
  const std::uint64_t before = ResidentBytes();
  const auto table = UnpackPak(MemoryFile(package));
  const std::uint64_t after = ResidentBytes();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), std::size_t{INT32_MAX});
  // min keeps the unsigned difference at 0 if the process shrank meanwhile. The 64 MiB allowed are
  // far below the 2 GiB that filling the whole buffer would take.
  EXPECT_LT(after - std::min(after, before), std::uint64_t{64} << 20);
  EXPECT_TRUE(std::equal(SmallTable().begin(), SmallTable().end(), table->begin()));
  // Looks at one byte in each 16 MiB, 128 in all, instead of the whole buffer; ASSERT_EQ stops at
  // the first that is not zero.
  for (std::size_t offset = SmallTable().size(); offset < table->size(); offset += 1 << 24) {
    ASSERT_EQ((*table)[offset], 0) << offset;
  }
#endif
}

TEST(PackTable, UnpacksToTheSameBytes) {
  const Bytes tables[] = {Bytes{0x42}, SmallTable(), testing::FullTable().bytes()};
  for (const Bytes& table : tables) {
    for (const int level : {0, 1, 6, 9}) {
      SCOPED_TRACE(::testing::Message() << table.size() << " bytes, level " << level);
      const auto packed = PackTable(table, level);
      ASSERT_TRUE(packed) << DescribePakFailure(packed.error());
      const Bytes& package = packed.value();
      ASSERT_GT(package.size(), 4u);
      // The size is stored with its lowest byte first: a table of 300 bytes (0x012C) would begin
      // with 2C 01 00 00.
      const auto size = static_cast<std::uint32_t>(table.size());
      EXPECT_EQ(
          FirstBytes(package, 4),
          (Bytes{static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                 static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)}));
      EXPECT_EQ(Unpacked(package), table);
    }
  }
  // The nearest values outside the range. zlib itself takes -1 as its default level, but PackTable
  // refuses it.
  for (const int level : {10, -1}) {
    const auto refused = PackTable(SmallTable(), level);
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<PakLevelOutOfRange>(refused.error()).level, level);
    EXPECT_EQ(DescribePakFailure(refused.error()),
              "zlib's compression levels run from 0 to 9, not " + std::to_string(level));
  }
}

// A table that no package could give back is refused by PackTable itself, and by the check
// that tells so from its size alone.
TEST(PackTable, AnEmptyTableAndOneLongerThanAPackageDeclaresAreRefused) {
  const auto empty = PackTable(Bytes{}, 9);
  ASSERT_FALSE(empty);
  EXPECT_TRUE(std::holds_alternative<PakEmptyTable>(empty.error()));
  EXPECT_TRUE(std::holds_alternative<PakEmptyTable>(CheckPackable(0).error()));
  EXPECT_TRUE(CheckPackable(1));
  EXPECT_TRUE(CheckPackable(2147483647));
  // 2147483648 is one more than a signed 32-bit size can hold. Only the number is passed, so no
  // table of that length is needed.
  const auto tooLong = CheckPackable(2147483648);
  ASSERT_FALSE(tooLong);
  ASSERT_TRUE(std::holds_alternative<PakTableTooLarge>(tooLong.error()));
  EXPECT_EQ(std::get<PakTableTooLarge>(tooLong.error()).tableSize, 2147483648u);
}

// Failures that small fixtures cannot bring about, described, and named after their file.
TEST(PakFailure, EachCaseIsDescribedWithTheFileItIsAbout) {
  const fs::path path = "/games/cutseq.pak";
  // With an empty path the texts speak of the package, the table or the data. WithPakPath puts the
  // file's name in their place, except for an IoFailure, which already names the file it met and
  // keeps it.
  const struct {
    PakFailure failure;
    std::string withoutPath;
    std::string withPath;
  } cases[] = {
      {PakOutOfMemory{}, "not enough memory for zlib to work on the data",
       "not enough memory for zlib to work on /games/cutseq.pak"},
      {PakSizeTooLarge{{}, 7},
       "cannot unpack the package: not enough memory for its declared "
       "size of 7 bytes",
       "cannot unpack /games/cutseq.pak: not enough memory for its declared size of 7 bytes"},
      {PakTableTooLarge{{}, 3000000000},
       "cannot pack the table: it holds 3000000000 bytes, more than a package can declare "
       "(2147483647)",
       "cannot pack /games/cutseq.pak: it holds 3000000000 bytes, more than a package can "
       "declare (2147483647)"},
      {PakEmptyTable{},
       "cannot pack the table: it is empty, and a package of size 0 cannot be unpacked",
       "cannot pack /games/cutseq.pak: it is empty, and a package of size 0 cannot be unpacked"},
      {IoFailure{IoOperation::Read, IoError::Failed, "/other/file", testing::kReadFaultCode},
       std::string("cannot read /other/file: ") + testing::kReadFaultText,
       std::string("cannot read /other/file: ") + testing::kReadFaultText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribePakFailure(c.failure), c.withoutPath);
    EXPECT_EQ(DescribePakFailure(WithPakPath(c.failure, path)), c.withPath);
  }
}

TEST(InspectPak, TellsHowTheStreamDiffersFromItsHeader) {
  const Bytes& table = SmallTable();
  const auto size = static_cast<std::int32_t>(table.size());
  const Bytes packed = testing::PackageOf(table, 9);
  const std::uint64_t streamLength = packed.size() - 4;
  Bytes badCheckValue = packed;
  badCheckValue.back() ^= 0x01;
  const Bytes stored = testing::PackageOf(table, 0);
  const Bytes zeros(8 << 20, 0);  // many times the inspection's window
  const Bytes packedZeros = testing::PackageOf(zeros, 9);

  struct Case {
    const char* name;
    Bytes package;
    PakInspection expected;
  };
  // The declared size is only reported here, so -5 is no failure as it is for UnpackPak. A cut
  // stream is neither complete nor damaged: 7 + 1000 = 1007 bytes of it give 1000 bytes of the
  // table. A wrong check value counts as damage although the whole table was inflated. Bytes after
  // the stream are part of compressedLength but not of streamLength.
  const Case cases[] = {
      {"as declared",
       packed,
       {size, streamLength, true, false, false, table.size(), streamLength, 0}},
      {"declared 16 bytes larger",
       WithDeclaredSize(packed, size + 16),
       {size + 16, streamLength, true, false, false, table.size(), streamLength, 0}},
      {"declared size negative",
       WithDeclaredSize(packed, -5),
       {-5, streamLength, true, false, false, table.size(), streamLength, 0}},
      {"7 bytes after the stream",
       Concatenated(packed, Bytes(7, 0xAB)),
       {size, streamLength + 7, true, false, false, table.size(), streamLength, 7}},
      {"stream cut short",
       FirstBytes(stored, 4 + kStoredBlockStart + 1000),
       {size, kStoredBlockStart + 1000, false, false, false, 1000, kStoredBlockStart + 1000, 0}},
      {"damaged check value",
       badCheckValue,
       {size, streamLength, false, true, true, table.size(), streamLength, 0}},
      {"large stream",
       packedZeros,
       {static_cast<std::int32_t>(zeros.size()), packedZeros.size() - 4, true, false, false,
        zeros.size(), packedZeros.size() - 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto inspection = InspectPak(MemoryFile(c.package));
    ASSERT_TRUE(inspection) << DescribePakFailure(inspection.error());
    const PakInspection& got = inspection.value();
    EXPECT_EQ(got.declaredSize, c.expected.declaredSize);
    EXPECT_EQ(got.compressedLength, c.expected.compressedLength);
    EXPECT_EQ(got.streamComplete, c.expected.streamComplete);
    EXPECT_EQ(got.streamDamaged, c.expected.streamDamaged);
    EXPECT_EQ(got.checkValueWrong, c.expected.checkValueWrong);
    EXPECT_EQ(got.inflatedSize, c.expected.inflatedSize);
    EXPECT_EQ(got.streamLength, c.expected.streamLength);
    EXPECT_EQ(got.trailingBytes, c.expected.trailingBytes);
  }
}

TEST(InspectPak, DamagedHeadersAndMissingStreams) {
  Bytes badStreamHeader = testing::PackageOf(SmallTable(), 9);
  badStreamHeader[5] ^= 0x01;
  const auto damaged = InspectPak(MemoryFile(badStreamHeader));
  ASSERT_TRUE(damaged);
  EXPECT_TRUE(damaged.value().streamDamaged);
  // The stream already fails at its header, so its check value is never reached and is not
  // reported as wrong.
  EXPECT_FALSE(damaged.value().checkValueWrong);
  EXPECT_FALSE(damaged.value().streamComplete);
  EXPECT_EQ(damaged.value().inflatedSize, 0u);

  const auto empty = InspectPak(MemoryFile(Bytes{9, 0, 0, 0}));
  ASSERT_FALSE(empty);
  EXPECT_TRUE(std::holds_alternative<PakNoCompressedData>(empty.error()));

  const RecordingFile failing(testing::PackageOf(SmallTable(), 9), 1);
  const auto unreadable = InspectPak(failing);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(std::holds_alternative<IoFailure>(unreadable.error()));
}

}  // namespace
}  // namespace quindle
