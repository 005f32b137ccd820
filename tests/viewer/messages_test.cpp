// The texts that the window makes from a header, a failure and a filter list.

#include "viewer/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/front_end.h"

namespace quindle {
namespace {

// Every byte has a mark that any face can draw: the controls appear as cutseq's escapes, and the
// other bytes stay the Windows-1252 characters they are.
TEST(HeaderMessage, ShowsEveryByteOfTheHeader) {
  const struct {
    std::string header;
    std::string message;
  } cases[] = {
      {"CUTSEQ01", "Cutseq.bin\nCUTSEQ01"},
      {std::string(8, '\0'), "Cutseq.bin\n\\0\\0\\0\\0\\0\\0\\0\\0"},
      {std::string("\x01\t\n\r\x1b\x1f\x7f ", 8), "Cutseq.bin\n\\x01\\t\\n\\r\\x1B\\x1F\\x7F "},
      {"a\\0\"b\\\\c", "Cutseq.bin\na\\\\0\"b\\\\\\\\c"},
      {"\x80\xe9\xfc\x9f\xa0\xff<>", "Cutseq.bin\n\x80\xe9\xfc\x9f\xa0\xff<>"},
      {"\x81\x8d\x8f\x90\x9d"
       "abc",
       "Cutseq.bin\n\\x81\\x8D\\x8F\\x90\\x9Dabc"},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderMessage(c.header), c.message) << c.message;
}

// Each failure names its file once: a failed read names the file it met, and a failure about the
// table's content names the chosen file.
TEST(StartUpFailureMessage, HeadlineThenTheFailureNamingItsFileOnce) {
  const std::filesystem::path chosen = "/games/cutseq.pak";
  const std::filesystem::path scratch = "/opt/quindle/CutSeq.bin.tmp";
  const struct {
    CutSceneFileFailure failure;
    std::string message;
  } cases[] = {
      {IoFailure{IoOperation::Open, IoError::IsDirectory, "/games/cutseq.bin"},
       "The cut-scene table cannot be opened.\n\ncannot open /games/cutseq.bin: it is a folder, "
       "not a file"},
      {PakFailure(PakNonPositiveSize{chosen, 0}),
       "The package cannot be unpacked.\n\ncannot unpack /games/cutseq.pak: its declared "
       "unpacked size is 0 bytes"},
      {ScratchFileFailure{IoFailure{IoOperation::Write, IoError::AccessDenied, scratch}},
       "The unpacked table cannot be written to its scratch file.\n\ncannot write "
       "/opt/quindle/CutSeq.bin.tmp: access denied"},
      {TableReadFailure{chosen, NegativeRecordOffset{3, -1}},
       "The cut-scene table cannot be read.\n\n/games/cutseq.pak: cut-scene 3 has a negative "
       "record offset (-1)"},
      {TableReadFailure{chosen, IoFailure{IoOperation::Read, IoError::NoSpace, scratch}},
       "The cut-scene table cannot be read.\n\ncannot read /opt/quindle/CutSeq.bin.tmp: the disk "
       "is full"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartUpFailureMessage(c.failure), c.message);
  }
}

TEST(ExportFailureMessage, NamesTheFileAndTheReason) {
  EXPECT_EQ(ExportFailureMessage(IoFailure{IoOperation::Write, IoError::NotFound, "/x/cutseq.bin"}),
            "The table was not saved.\n\ncannot write /x/cutseq.bin: no such file or folder");
}

TEST(ParseFilterList, SplitsIntoDescriptionsAndPatterns) {
  const auto table =
      ParseFilterList("Orvane4 CutScene Data|cutseq.pak|Orvane5 CutScene Data|cutseq.bin");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].description, "Orvane4 CutScene Data");
  EXPECT_EQ(table[0].patterns, std::vector<std::string>{"cutseq.pak"});
  EXPECT_EQ(table[1].description, "Orvane5 CutScene Data");
  EXPECT_EQ(table[1].patterns, std::vector<std::string>{"cutseq.bin"});

  const auto several = ParseFilterList("Tables|cutseq.bin;*.tbl");
  ASSERT_EQ(several.size(), 1u);
  EXPECT_EQ(several[0].patterns, (std::vector<std::string>{"cutseq.bin", "*.tbl"}));

  EXPECT_TRUE(ParseFilterList("").empty());
  EXPECT_EQ(ParseFilterList("Tables|cutseq.bin|Dangling").size(), 1u);
}

}  // namespace
}  // namespace quindle
