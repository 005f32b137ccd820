// The tool at the limits of memory and of file sizes: every command that runs out of memory ends
// with its one line and its failure's exit code (2 for diff, 1 for the others), what a document
// costs follows its size, and tables of 2 GiB and more are written at once, as holes where they are
// zero, and build back from their documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cutscene/table_diff.h"
#include "cutscene/table_image.h"
#include "tests/cli/cutseq_runner.h"
#include "testsupport/files.h"
#include "testsupport/sanitizers.h"
#include "testsupport/sparse_file.h"
#include "testsupport/table_builder.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CutseqRun;
using testing::CutseqStreams;
using testing::RunCutseq;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

using testing::kAddressSanitizer;

// Why a run under an address-space limit cannot be made here, or nothing.
const char* WhyNoLimit() {
#ifdef _WIN32
  return "it limits the address space with setrlimit, which Windows has not; a job object's "
         "memory limit would be its Windows form, but Wine does not enforce it";
#else
  if (kAddressSanitizer)
    return "the address sanitizer needs more address space than any limit here";
  return nullptr;
#endif
}

CutseqRun RunWithin(std::uint64_t addressSpace, const std::vector<std::string>& arguments) {
  return RunCutseq(arguments, CutseqStreams{.addressSpace = addressSpace});
}

// A document of a plain table whose file is length bytes long: cut-scene 1 at the start, and
// every other Empty, sharing one record after it.
json DocumentOfLength(std::uint64_t length) {
  json document = json::parse(RunCutseq({"build", "--template"}).out);
  document["fileLength"] = length;
  const json& first = document["records"][0];
  const int firstLength = 24 + 8 * static_cast<int>(first["actors"].size());
  document["entries"] = json::array();
  for (int number = 1; number <= 44; ++number) {
    const int offset = number == 1 ? 360 : 360 + firstLength;
    document["entries"].push_back({{"recordOffset", offset}, {"secondWord", 0}});
  }
  for (int number = 2; number <= 44; ++number) {
    document["records"].push_back({{"number", number},
                                   {"actorCount", 0},
                                   {"frameCount", 0},
                                   {"values", {0, 0, 0, 0, 0}},
                                   {"actors", json::array()}});
  }
  return document;
}

TEST(CutseqMemory, ACommandThatRunsOutOfMemoryEndsWithOneLineAndWritesNothing) {
  if (const char* why = WhyNoLimit()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string junk = (dir / "junk.bin").string();  // bytes no read covers, all uncovered
  WriteFileBytes(junk, std::string(64 * kMiB, 'Z'));
  const std::string huge = (dir / "huge.pak").string();  // declares 2 GiB
  WriteFileBytes(huge, testing::WithDeclaredSize(
                           testing::PackageOf(testing::SampleTable(2, 1).bytes()), INT32_MAX));
  WriteFileBytes(dir / "long.json", DocumentOfLength(INT32_MAX).dump());
  // Two files of 32 MiB that differ in every 18th byte, too far apart to be one stretch of
  // differing bytes: nearly two million differences to hold.
  const std::string zeds = (dir / "zeds.bin").string();
  const std::string striped = (dir / "striped.bin").string();
  WriteFileBytes(zeds, std::string(32 * kMiB, 'Z'));
  std::string stripes(32 * kMiB, 'Z');
  for (std::size_t at = 1; at < stripes.size(); at += kNearbyDifferingBytes + 2) stripes[at] = 'Y';
  WriteFileBytes(striped, stripes);
  const std::string out = (dir / "out").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::uint64_t addressSpace;
    std::string message;  // after "cutseq: "
    int exitCode = 1;
  } cases[] = {
      {"list --json of a long file", {"list", junk, "--json"}, 64 * kMiB, "not enough memory"},
      {"pack of a long file",
       {"pack", junk, "-o", out},
       64 * kMiB,
       "cannot read " + junk + ": not enough memory to hold it"},
      {"build of a 2 GiB package",
       {"build", (dir / "long.json").string(), "-o", out + ".pak"},
       1024 * kMiB,
       "cannot build the package: not enough memory to hold its table of 2147483647 bytes"},
      // Its stream gives less than it declares, which unpack refuses unless told to go on.
      {"unpack of a package of 2 GiB",
       {"unpack", huge, "-o", out, "--as-viewer-reads"},
       1024 * kMiB,
       "cannot unpack " + huge + ": not enough memory for its declared size of 2147483647 bytes"},
      {"list of a package of 2 GiB",
       {"list", huge},
       1024 * kMiB,
       "cannot unpack " + huge + ": not enough memory for its declared size of 2147483647 bytes"},
      // check's 1 says that it found something; its failures end with 2.
      {"check of a package of 2 GiB",
       {"check", huge},
       1024 * kMiB,
       "cannot unpack " + huge + ": not enough memory for its declared size of 2147483647 bytes",
       2},
      // diff's 1 says that the two differ; its failures end with 2.
      {"diff of a package of 2 GiB",
       {"diff", huge, huge},
       1024 * kMiB,
       "cannot unpack " + huge + ": not enough memory for its declared size of 2147483647 bytes",
       2},
      {"diff with more differences than memory holds",
       {"diff", striped, zeds},
       64 * kMiB,
       "not enough memory",
       2},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CutseqRun run = RunWithin(each.addressSpace, each.arguments);
    EXPECT_EQ(run.exitCode, each.exitCode);
    EXPECT_EQ(run.err, "cutseq: " + each.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".pak"));
  }
}

// The views and whatever else a document's "view" holds are passed over as they are read: 39 MB
// of empty objects there, which a document tree would hold in more than 1 GB, build within a
// few times their size.
TEST(CutseqMemory, ADocumentCostsMemoryAfterItsSizeAndAFileAfterItsBytes) {
  if (const char* why = WhyNoLimit()) GTEST_SKIP() << why;
  TempDir dir;
  json document = json::parse(RunCutseq({"build", "--template"}).out);
  document["records"][0]["view"] = json::array();
  std::string text = document.dump();
  constexpr std::size_t kViewSize = std::size_t{39} * 1000 * 1000;
  std::string many;
  many.reserve(kViewSize);
  while (many.size() < kViewSize) many += "{},";
  many.pop_back();
  text.replace(text.find("\"view\":[]"), 9, "\"view\":[" + many + "]");
  WriteFileBytes(dir / "big.json", text);
  const CutseqRun big = RunWithin(
      160 * kMiB, {"build", (dir / "big.json").string(), "-o", (dir / "big.bin").string()});
  EXPECT_EQ(big.exitCode, 0) << big.err;
  EXPECT_TRUE(fs::exists(dir / "big.bin"));

  // A table of 2 GiB of which a few hundred bytes are given needs no more memory than they.
  WriteFileBytes(dir / "long.json", DocumentOfLength(INT32_MAX).dump());
  const CutseqRun longTable = RunWithin(
      64 * kMiB, {"build", (dir / "long.json").string(), "-o", (dir / "long.bin").string()});
  EXPECT_EQ(longTable.exitCode, 0) << longTable.err;
  EXPECT_EQ(fs::file_size(dir / "long.bin"), std::uint64_t{INT32_MAX});
}

// A package of nine bytes that declares 2 GiB: unpacking it writes a file of 2 GiB of zero
// bytes at once, which takes no room where the file system keeps holes. (The sanitizers' build
// makes a buffer one byte at a time, half a minute for 2 GiB; it unpacks 64 MiB instead.)
TEST(CutseqLargeFiles, ADeclaredSizeOfZerosIsWrittenAsAHole) {
  TempDir dir;
  const std::uint32_t declared = kAddressSanitizer ? 64 * kMiB : INT32_MAX;
  Bytes package{0, 0, 0, 0, 0x78, 0x9C, 0x03, 0x00, 0x00};  // a stream cut short
  for (std::size_t i = 0; i < 4; ++i) package[i] = static_cast<std::uint8_t>(declared >> (8 * i));
  WriteFileBytes(dir / "tiny.pak", package);
  const CutseqRun run = RunCutseq({"unpack", (dir / "tiny.pak").string(), "-o",
                                   (dir / "big.bin").string(), "--as-viewer-reads"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fs::file_size(dir / "big.bin"), declared);
  std::ifstream table(dir / "big.bin", std::ios::binary);
  for (const std::uint32_t offset : {0u, declared / 2, declared - 1}) {
    table.seekg(static_cast<std::streamoff>(offset));
    EXPECT_EQ(table.get(), 0) << offset;
  }
  testing::ExpectHoles(dir / "big.bin");
}

// A table of 2 GiB and 100 bytes: its document builds it back, a hole where it was one.
TEST(CutseqLargeFiles, ATableLongerThan2GiBBuildsBackFromItsDocument) {
  TempDir dir;
  const fs::path original = dir / "long.bin";
  const std::uint64_t length = (std::uint64_t{1} << 31) + 100;
  testing::TableBuilder builder = testing::SampleTable(44, 2);
  builder.SetEntry(44, INT32_MAX - 30);  // a record that the end of 2 GiB cuts in two
  WriteFileBytes(original, builder.bytes());
  {
    std::fstream file(original, std::ios::binary | std::ios::in | std::ios::out);
    const Bytes last = RecordBytes(testing::SampleRecord(44, 2));
    file.seekp(INT32_MAX - 30);
    file.write(reinterpret_cast<const char*>(last.data()),
               static_cast<std::streamsize>(last.size()));
    file.seekp(static_cast<std::streamoff>(length - 3));
    file.write("end", 3);
  }
  ASSERT_EQ(fs::file_size(original), length);

  const CutseqRun listed = RunCutseq({"list", original.string(), "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const json document = json::parse(listed.out);
  EXPECT_EQ(document["fileLength"], length);
  EXPECT_EQ(document["records"][43]["actorCount"], 2);
  WriteFileBytes(dir / "long.json", listed.out);
  const fs::path rebuilt = dir / "rebuilt.bin";
  const CutseqRun built =
      RunCutseq({"build", (dir / "long.json").string(), "-o", rebuilt.string()});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  // The listing names every byte: the same listing is the same file.
  EXPECT_EQ(fs::file_size(rebuilt), length);
  EXPECT_EQ(RunCutseq({"list", rebuilt.string(), "--json"}).out, listed.out);
  testing::ExpectHoles(rebuilt);
}

// A record that build moves to a new place near the largest offset ends past 2 GiB; that file's
// own document builds it again.
TEST(CutseqLargeFiles, AFileThatBuildMakesPast2GiBBuildsAgainFromItsDocument) {
  TempDir dir;
  WriteFileBytes(dir / "t.bin", testing::SampleTable(44, 2).bytes());
  json document = json::parse(RunCutseq({"list", (dir / "t.bin").string(), "--json"}).out);
  document["fileLength"] = INT32_MAX - 8;
  json& record = document["records"][6];
  record["actorCount"] = 3;
  record["actors"].push_back(record["actors"][0]);
  document["entries"][6]["recordOffset"] = nullptr;
  WriteFileBytes(dir / "moved.json", document.dump());
  const fs::path moved = dir / "moved.bin";
  const CutseqRun built = RunCutseq({"build", (dir / "moved.json").string(), "-o", moved.string()});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(fs::file_size(moved), std::uint64_t{INT32_MAX} - 8 + 24 + 3 * std::uint64_t{8});

  const CutseqRun listed = RunCutseq({"list", moved.string(), "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(json::parse(listed.out)["entries"][6]["recordOffset"], INT32_MAX - 8);
  WriteFileBytes(dir / "again.json", listed.out);
  const fs::path again = dir / "again.bin";
  const CutseqRun rebuilt =
      RunCutseq({"build", (dir / "again.json").string(), "-o", again.string()});
  ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
  EXPECT_EQ(RunCutseq({"list", again.string(), "--json"}).out, listed.out);
}

}  // namespace
}  // namespace quindle
