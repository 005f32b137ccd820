/*
 * Runs the pack and unpack commands on files in a temporary directory and compares what they write
 * with the packages and buffers that the library code gives in the test's own process. The tests
 * cover the round trip, packages that need --as-viewer-reads, input that cannot be converted, and
 * an output path that leads back to the input. Where a command refuses, they also check that no
 * output appears or that the input keeps its bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cutscene/pak.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using testing::CutseqRun;
using testing::Lines;
using testing::ReadBytes;
using testing::RunCutseq;
using ::testing::StartsWith;
using testing::TempDir;
using testing::WithDeclaredSize;
using testing::WriteFileBytes;

// Gives the same bytes on every call, which the tests rely on when they write one result and
// compare with another.
Bytes SampleTableBytes() { return testing::SampleTable(44, 3).bytes(); }

TEST(PackCommand, WritesTheCoresPackageAtTheGivenLevelAndUnpacksToTheSameBytes) {
  const Bytes table = SampleTableBytes();
  const struct {
    std::vector<std::string> levelArguments;
    // The case without arguments sets the default: pack must then give the same package as with
    // level 9.
    int level;
  } cases[] = {{{}, 9}, {{"--level", "0"}, 0}, {{"--level", "5"}, 5}, {{"--level", "9"}, 9}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.level);
    TempDir dir;
    WriteFileBytes(dir / "cutseq.bin", table);
    std::vector<std::string> arguments{"pack", (dir / "cutseq.bin").string(), "-o",
                                       (dir / "cutseq.pak").string()};
    arguments.insert(arguments.end(), each.levelArguments.begin(), each.levelArguments.end());
    const CutseqRun pack = RunCutseq(arguments);
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    // Joining both outputs checks in one step that a successful pack prints nothing.
    EXPECT_EQ(pack.out + pack.err, "");
    // Compares the packages byte for byte, so a different level or another way of compressing
    // fails here even if the package would unpack correctly.
    EXPECT_EQ(ReadBytes(dir / "cutseq.pak"), testing::PackageOf(table, each.level));

    const CutseqRun unpack =
        RunCutseq({"unpack", (dir / "cutseq.pak").string(), "-o", (dir / "back.bin").string()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    EXPECT_EQ(ReadBytes(dir / "back.bin"), table);
    // Neither command may have touched the original table.
    EXPECT_EQ(ReadBytes(dir / "cutseq.bin"), table);
  }
}

// Each package goes through unpack twice, first without --as-viewer-reads and then with it. The
// second result must equal the buffer from UnpackPak, so that the file holds what the viewer would
// have in memory.
TEST(UnpackCommand, WritesExactlyTheBufferTheViewerReads) {
  const Bytes table = SampleTableBytes();
  const Bytes package = testing::PackageOf(table, 9);
  const auto size = static_cast<std::int32_t>(table.size());
  Bytes damaged = package;
  // Changes a byte in the middle, well past the size and the zlib header. What still inflates
  // cannot be told beforehand, so this case leaves expected empty and relies on UnpackPak.
  damaged[damaged.size() / 2] ^= 0xFF;
  Bytes withTrailing = package;
  withTrailing.insert(withTrailing.end(), {'e', 'x', 't', 'r', 'a'});

  Bytes paddedTable = table;
  // A declared size that is 16 too large gives 16 zero bytes after the table.
  paddedTable.resize(table.size() + 16, 0);
  const struct {
    const char* name;
    Bytes package;
    Bytes expected;  // empty: compared with the core's buffer only
  } cases[] = {
      {"matching", package, table},
      {"declared 16 larger", WithDeclaredSize(package, size + 16), paddedTable},
      {"declared 16 smaller", WithDeclaredSize(package, size - 16),
       Bytes(table.begin(), table.end() - 16)},
      {"trailing bytes", withTrailing, table},
      {"damaged stream", damaged, {}},
      {"five bytes", WithDeclaredSize(Bytes{0, 0, 0, 0, 0x78}, 32), Bytes(32, 0)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    WriteFileBytes(dir / "in.pak", each.package);
    const std::string in = (dir / "in.pak").string();
    const std::string out = (dir / "out.bin").string();
    // Without the option a damaged package is refused with check's line about its stream, and
    // nothing is written; the matching one has no such line.
    const CutseqRun refused = RunCutseq({"unpack", in, "-o", out});
    std::vector<std::string> damage;
    // Takes the expected message from check itself, so the two commands cannot drift apart in
    // their wording. Lines about cut-scenes are left out, since unpack is concerned with the
    // stream.
    for (const std::string& line : Lines(RunCutseq({"check", in}).out)) {
      if (line.starts_with(in + ": package: ")) damage.push_back(line);
    }
    ASSERT_LE(damage.size(), 1u);
    if (damage.empty()) {
      // Guards the branch: a damaged fixture for which check said nothing would otherwise pass as
      // an intact one. Trailing bytes count as damage here, although the table comes out whole.
      EXPECT_STREQ(each.name, "matching");
      EXPECT_EQ(refused.exitCode, 0) << refused.err;
      EXPECT_EQ(refused.err, "");
      // Clears the result of the first run, so that the file read later must come from the second.
      fs::remove(out);
    } else {
      EXPECT_EQ(refused.exitCode, 1);
      EXPECT_EQ(refused.err,
                "cutseq: " + damage.front() + " (unpack writes it only with --as-viewer-reads)\n");
      EXPECT_FALSE(fs::exists(out));
    }

    const CutseqRun run = RunCutseq({"unpack", in, "-o", out, "--as-viewer-reads"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The damage is told as a warning, in check's words.
    EXPECT_EQ(run.err,
              damage.empty() ? std::string() : "cutseq: warning: " + damage.front() + "\n");
    const Bytes written = ReadBytes(dir / "out.bin");
    auto buffer = UnpackPak(dir / "in.pak");
    ASSERT_TRUE(buffer);
    EXPECT_EQ(written, buffer.value());
    // An independent comparison with known bytes; without it, a mistake in UnpackPak that unpack
    // shares would go unseen.
    if (!each.expected.empty()) {
      EXPECT_EQ(written, each.expected);
    }
    EXPECT_EQ(ReadBytes(dir / "in.pak"), each.package);
  }
}

// These packages give no buffer at all: one ends after its size field, the others declare zero or
// a negative size. One more byte, as in the five-byte case above, is enough for a buffer.
TEST(UnpackCommand, PackageWithoutBufferFailsWithTheCoresReasonAndWritesNothing) {
  const struct {
    const char* name;
    Bytes package;
  } cases[] = {
      {"four bytes", Bytes{0x10, 0, 0, 0}},
      {"size zero", WithDeclaredSize(testing::PackageOf(SampleTableBytes(), 9), 0)},
      {"size negative", WithDeclaredSize(testing::PackageOf(SampleTableBytes(), 9), -1)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    TempDir dir;
    WriteFileBytes(dir / "in.pak", each.package);
    const CutseqRun run =
        RunCutseq({"unpack", (dir / "in.pak").string(), "-o", (dir / "out.bin").string()});
    EXPECT_EQ(run.exitCode, 1);
    auto unpacked = UnpackPak(dir / "in.pak");
    ASSERT_FALSE(unpacked);
    // The reason must be the library's own text, with the program's name before it.
    EXPECT_EQ(run.err, "cutseq: " + DescribePakFailure(unpacked.error()) + "\n");
    EXPECT_THAT(run.err, ::testing::HasSubstr((dir / "in.pak").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
  }
}

// Its package would have to declare a size of zero, which unpack refuses, so pack must fail before
// it writes anything.
TEST(PackCommand, RefusesAnEmptyTableThatCouldNotBeUnpacked) {
  TempDir dir;
  WriteFileBytes(dir / "empty.bin", Bytes{});
  const CutseqRun run =
      RunCutseq({"pack", (dir / "empty.bin").string(), "-o", (dir / "out.pak").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, StartsWith("cutseq: cannot pack " + (dir / "empty.bin").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pak"));
}

// An output that is the input itself, under its own name or another, is refused and left alone.
TEST(ConversionCommands, RefuseToWriteOverTheirInput) {
  TempDir dir;
  const Bytes package = testing::PackageOf(SampleTableBytes(), 9);
  WriteFileBytes(dir / "cutseq.pak", package);
  WriteFileBytes(dir / "cutseq.bin", SampleTableBytes());
  struct Case {
    std::vector<std::string> arguments;
    std::filesystem::path input;
    Bytes content;
  };
  std::vector<Case> cases = {
      {{"unpack", (dir / "cutseq.pak").string(), "-o", (dir / "cutseq.pak").string()},
       dir / "cutseq.pak",
       package},
      {{"pack", (dir / "cutseq.bin").string(), "-o", (dir / "cutseq.bin").string()},
       dir / "cutseq.bin",
       SampleTableBytes()},
  };
#ifndef _WIN32  // symbolic links need privileges there
  // The target is relative and is resolved from the link's own directory, so link.pak leads to the
  // input. The two paths differ as text, so comparing names would not notice.
  std::filesystem::create_symlink("cutseq.pak", dir / "link.pak");
  cases.push_back({{"unpack", (dir / "cutseq.pak").string(), "-o", (dir / "link.pak").string()},
                   dir / "cutseq.pak",
                   package});
#endif
  for (const auto& c : cases) {
    const CutseqRun run = RunCutseq(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments[0];
    EXPECT_THAT(run.err, ::testing::HasSubstr("it is the input being read")) << run.err;
    // Opening the output for writing before the comparison would already have emptied the input;
    // the content shows that this did not happen. The cases share one directory, so the link case
    // also needs the package left intact by the first.
    EXPECT_EQ(ReadBytes(c.input), c.content) << c.arguments[0];
  }
}

}  // namespace
}  // namespace quindle
