// What cutseq says of a file that is not what the command reads, or not whole: a damaged
// package, a JSON document, a package packed again, a name that only looks like a package's;
// and check's statuses and JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cutscene/table.h"
#include "cutscene/table_kind.h"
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
using testing::TempDir;
using testing::WriteFileBytes;

class WarningsTest : public ::testing::Test {
 protected:
  WarningsTest() {
    tableBytes = testing::SampleTable(kPackageRecordCount, 3).bytes();
    packageBytes = testing::PackageOf(tableBytes, 9);
    WriteFileBytes(table, tableBytes);
    WriteFileBytes(package, packageBytes);
    // Cut in the middle of its stream, as a download that stopped.
    WriteFileBytes(cut, Bytes(packageBytes.begin(), packageBytes.begin() + 300));
  }

  // check's lines about the package's stream, as it prints them.
  static std::vector<std::string> StreamLines(const fs::path& file) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(RunCutseq({"check", file.string()}).out)) {
      if (line.starts_with(file.string() + ": package: ")) lines.push_back(line);
    }
    return lines;
  }

  TempDir dir;
  fs::path table = dir / "cutseq.bin";
  fs::path package = dir / "cutseq.pak";
  fs::path cut = dir / "cut.pak";
  Bytes tableBytes;
  Bytes packageBytes;
};

TEST_F(WarningsTest, ADamagedPackageIsWarnedOfByEveryCommandThatReadsIt) {
  const std::vector<std::string> damage = StreamLines(cut);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_THAT(damage.front(), ::testing::HasSubstr("cut short"));
  const std::string warning = "cutseq: warning: " + damage.front() + "\n";
  const fs::path out = dir / "out.bin";

  // Read as the viewer reads it, with the warning.
  const CutseqRun listed = RunCutseq({"list", cut.string()});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.err, warning);
  const CutseqRun compared = RunCutseq({"diff", cut.string(), package.string()});
  EXPECT_EQ(compared.exitCode, 1);
  EXPECT_EQ(compared.err, warning);
  EXPECT_FALSE(compared.out.empty());

  // Refused by unpack, to a file and to standard output, unless asked for.
  for (const std::string& output : {out.string(), std::string("-")}) {
    SCOPED_TRACE(output);
    const CutseqRun refused = RunCutseq({"unpack", cut.string(), "-o", output});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "cutseq: " + damage.front() + " (unpack writes it only with --as-viewer-reads)\n");
    EXPECT_FALSE(fs::exists(out));
  }
  const CutseqRun unpacked =
      RunCutseq({"unpack", cut.string(), "-o", out.string(), "--as-viewer-reads"});
  EXPECT_EQ(unpacked.exitCode, 0);
  EXPECT_EQ(unpacked.err, warning);
  // What it wrote is what the viewer reads: what the stream gave, then zeros to the size.
  const Bytes written = ReadBytes(out);
  ASSERT_EQ(written.size(), tableBytes.size());
  EXPECT_EQ(written.back(), 0);
  EXPECT_NE(written, tableBytes);

  // A whole package says nothing.
  const CutseqRun whole = RunCutseq({"list", package.string()});
  EXPECT_EQ(whole.exitCode, 0);
  EXPECT_EQ(whole.err, "");
}

TEST_F(WarningsTest, APlainTableNamedAsAPackageIsNotUnpackedIntoItsDeclaredSize) {
  const fs::path wrong = dir / "wrong.pak";
  WriteFileBytes(wrong, tableBytes);
  const std::vector<std::string> damage = StreamLines(wrong);
  ASSERT_EQ(damage.size(), 1u);
  const CutseqRun run = RunCutseq({"unpack", wrong.string(), "-o", "-"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(run.err,
            "cutseq: " + damage.front() + " (unpack writes it only with --as-viewer-reads)\n");
}

TEST_F(WarningsTest, CheckEndsWithZeroForNothingOneForFindingsAndTwoForAFailure) {
  const fs::path negative = dir / "negative.bin";
  WriteFileBytes(negative, testing::SampleTable(kTableEntryCount, 1).SetEntry(3, -8).bytes());
  const fs::path clean = dir / "clean.bin";
  WriteFileBytes(clean, testing::SampleTable(kTableEntryCount, 1).bytes());
  const struct {
    fs::path file;
    int exitCode;
  } cases[] = {{clean, 0}, {negative, 1}, {cut, 1}, {dir / "none.pak", 2}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.file.filename().string());
    const CutseqRun text = RunCutseq({"check", each.file.string()});
    const CutseqRun asJson = RunCutseq({"check", each.file.string(), "--json"});
    EXPECT_EQ(text.exitCode, each.exitCode) << text.err;
    EXPECT_EQ(asJson.exitCode, each.exitCode) << asJson.err;
    if (each.exitCode == 2) {
      EXPECT_EQ(text.out + asJson.out, "");
      EXPECT_EQ(Lines(text.err).size(), 1u);
      EXPECT_EQ(asJson.err, text.err);
      continue;
    }
    // The JSON holds the text's lines, without the file's name before each.
    const auto document = nlohmann::json::parse(asJson.out);
    EXPECT_EQ(document.at("file"), each.file.string());
    std::vector<std::string> expected;
    for (const std::string& line : Lines(text.out)) {
      const std::string prefix = each.file.string() + ": ";
      ASSERT_TRUE(line.starts_with(prefix)) << line;
      expected.push_back(line.substr(prefix.size()));
    }
    if (each.exitCode == 0) expected.clear();  // "nothing to report" is no finding
    EXPECT_EQ(document.at("findings").get<std::vector<std::string>>(), expected);
    EXPECT_EQ(document.size(), 2u);
  }
}

TEST_F(WarningsTest, TheWrongKindOfFileIsTakenWithAWarningThatSaysWhatItLooksLike) {
  const fs::path document = dir / "cutseq.json";
  const CutseqRun listed = RunCutseq({"list", table.string(), "--json"});
  ASSERT_EQ(listed.exitCode, 0);
  WriteFileBytes(document, listed.out);
  const std::string looksLikeDocument =
      "cutseq: warning: " + document.string() +
      " looks like a JSON document, not a table or package; cutseq build reads documents\n";
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
  } readAsTable[] = {
      {{"list", document.string()}, 0},
      {{"check", document.string()}, 1},
      {{"diff", document.string(), table.string()}, 1},
      {{"pack", document.string(), "-o", (dir / "doc.pak").string()}, 0},
  };
  for (const auto& each : readAsTable) {
    SCOPED_TRACE(each.arguments.front());
    const CutseqRun run = RunCutseq(each.arguments);
    EXPECT_EQ(run.exitCode, each.exitCode) << run.err;
    EXPECT_EQ(run.err, looksLikeDocument);
    EXPECT_FALSE(run.out.empty() && each.arguments.front() != "pack");
  }

  // A package packed again is packed all the same: unpacking gives the package back.
  const fs::path twice = dir / "twice.pak";
  const CutseqRun packed = RunCutseq({"pack", package.string(), "-o", twice.string()});
  EXPECT_EQ(packed.exitCode, 0);
  EXPECT_EQ(packed.err, "cutseq: warning: " + package.string() +
                            " looks like a package already, which is packed again; cutseq "
                            "unpack reads packages\n");
  const CutseqRun back = RunCutseq({"unpack", twice.string(), "-o", "-"});
  EXPECT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.out, std::string(packageBytes.begin(), packageBytes.end()));
  EXPECT_EQ(RunCutseq({"pack", table.string(), "-o", (dir / "once.pak").string()}).err, "");

  // A name in upper case gets a plain table, as the viewer reads it, and says so.
  for (const char* name : {"EDITED.PAK", "edited.Pak"}) {
    SCOPED_TRACE(name);
    const fs::path out = dir / name;
    const CutseqRun built = RunCutseq({"build", document.string(), "-o", out.string()});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(built.err, "cutseq: warning: " + out.string() +
                             " gets a plain table: only a name ending in \".pak\" in lower case "
                             "gets a package, as the viewer reads it; --package writes one\n");
    EXPECT_EQ(ReadBytes(out), tableBytes);
  }
  const fs::path packageDocument = dir / "package.json";
  WriteFileBytes(packageDocument, RunCutseq({"list", package.string(), "--json"}).out);
  for (const std::vector<std::string>& quiet :
       {std::vector<std::string>{"build", packageDocument.string(), "-o", (dir / "x.pak").string()},
        std::vector<std::string>{"build", document.string(), "-o", (dir / "X.PAK").string(),
                                 "--table"}}) {
    EXPECT_EQ(RunCutseq(quiet).err, "");
  }
}

// Windows PowerShell 5.1 writes "cutseq list --json > doc.json" in UTF-16 with a byte-order mark.
TEST_F(WarningsTest, ADocumentInUtf16WithAByteOrderMarkBuildsAsItsUtf8Does) {
  // A table of 44 records, none of them in the header, which changes.
  const fs::path full = dir / "full.bin";
  WriteFileBytes(full, testing::SampleTable(kTableEntryCount, 1).bytes());
  const CutseqRun listed = RunCutseq({"list", full.string(), "--json"});
  ASSERT_EQ(listed.exitCode, 0);
  // A header character outside ASCII, and in a view, which is not read but must be JSON, one
  // outside the basic plane, which UTF-16 writes as a surrogate pair.
  auto document = nlohmann::json::parse(listed.out);
  document["header"] =
      "H\xC3\xA9"
      "ADER01";                                                // "HéADER01"
  document["records"][0]["view"]["row"] = "\xF0\x9F\x8E\xAC";  // U+1F3AC
  const std::string utf8 = document.dump(2);
  const auto utf16 = [](const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      char32_t cp = byte;
      std::size_t length = 1;
      if (byte >= 0xF0) {
        cp = byte & 0x07, length = 4;
      } else if (byte >= 0xE0) {
        cp = byte & 0x0F, length = 3;
      } else if (byte >= 0xC0) {
        cp = byte & 0x1F, length = 2;
      }
      for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (text[i + k] & 0x3F);
      i += length;
      if (cp >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(cp);
      }
    }
    for (const char16_t unit : units) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
  };
  WriteFileBytes(dir / "utf8.json", utf8);
  const CutseqRun fromUtf8 =
      RunCutseq({"build", (dir / "utf8.json").string(), "-o", (dir / "utf8.bin").string()});
  ASSERT_EQ(fromUtf8.exitCode, 0) << fromUtf8.err;
  const Bytes expected = ReadBytes(dir / "utf8.bin");
  EXPECT_EQ(std::string(expected.begin(), expected.begin() + 8),
            "H\xE9"
            "ADER01");
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const fs::path in = dir / "utf16.json";
    const fs::path out = dir / "utf16.bin";
    WriteFileBytes(in, utf16(utf8, bigEndian));
    const CutseqRun built = RunCutseq({"build", in.string(), "-o", out.string()});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(built.err, "");
    EXPECT_EQ(ReadBytes(out), expected);
  }

  // UTF-16 that is cut in a character, or holds half a surrogate pair, is refused by its byte.
  const struct {
    std::string bytes;
    std::string message;
  } broken[] = {
      {std::string("\xFF\xFE{\0\n", 5),
       "not UTF-16: the document ends inside a character (5 bytes, an odd number)"},
      {std::string("\xFF\xFE{\0\x00\xD8}\0", 8),
       "not UTF-16: a high surrogate without its low one at byte 4"},
      {std::string("\xFE\xFF\0{\xDC\x00\0}", 8),
       "not UTF-16: a low surrogate without its high one at byte 4"},
  };
  for (const auto& each : broken) {
    SCOPED_TRACE(each.message);
    const fs::path in = dir / "broken.json";
    WriteFileBytes(in, each.bytes);
    const CutseqRun run = RunCutseq({"build", in.string(), "-o", (dir / "broken.bin").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cutseq: " + in.string() + ": " + each.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "broken.bin"));
  }
}

}  // namespace
}  // namespace quindle
