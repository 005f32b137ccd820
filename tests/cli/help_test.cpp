// The tool's help, wrapped at 80 columns.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cutseq.h"
#include "cli/help_text.h"
#include "common/text.h"

namespace quindle {
namespace {

// In the --json row the description starts after 16 columns, which leaves 14 of the 30: "print one
// JSON" fills them exactly, and "object of it" goes on below at the same column, as " all" would
// bring that line to 32.
TEST(HelpText, LongLinesBreakAtBlanksAndGoOnAtTheirDescriptionsColumn) {
  const struct {
    const char* name;
    std::string help;
    std::string wrapped;  // at 30 columns
  } cases[] = {
      {"a short line stays", "Usage: cutseq list FILE\n", "Usage: cutseq list FILE\n"},
      {"a paragraph goes on at the margin",
       "Builds the exact bytes the document describes, byte for byte.\n",
       "Builds the exact bytes the\ndocument describes, byte for\nbyte.\n"},
      {"an option goes on at its description", "  --json        print one JSON object of it all\n",
       "  --json        print one JSON\n                object of it\n                all\n"},
      {"a description on a line of its own keeps its indent",
       "        table or package to write, - for standard output\n",
       "        table or package to\n        write, - for standard\n        output\n"},
      {"a word longer than a line stays whole",
       "See https://example.org/a/very/long/address/indeed now\n",
       "See\nhttps://example.org/a/very/long/address/indeed\nnow\n"},
      {"lines of exactly the width and empty lines stay", std::string(30, 'x') + "\n\nend",
       std::string(30, 'x') + "\n\nend"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // The line feed does not count towards the width, so 30 characters still fit; a last line
    // without a line feed gets none added.
    EXPECT_EQ(cli::WrapHelp(each.help, 30), each.wrapped);
  }
}

// Empty lines inside the text are kept as empty entries, but a line feed at the very end adds
// none, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The words of text, each blank, line feed and indent between them as one blank.
std::string Words(const std::string& text) {
  std::istringstream stream(text);
  std::string words;
  // The blank goes before each word but the first, so the result has none at either end: "a", a
  // line feed, an indent and "b" give "a b".
  for (std::string word; stream >> word;) words += (words.empty() ? "" : " ") + word;
  return words;
}

TEST(HelpText, EveryCommandsHelpFitsEightyColumnsAndKeepsItsWords) {
  const std::vector<std::vector<std::string>> commands{
      {},        {"list"},     {"unpack"},
      {"pack"},  {"objects"},  {"check"},
      {"build"}, {"settings"}, {"settings", "set-objects-file"},
  };
  // Taken by value, since the program's name and --help are added to the list.
  for (std::vector<std::string> arguments : commands) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    arguments.insert(arguments.begin(), "cutseq");
    arguments.emplace_back("--help");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::RunCutseq(arguments, out, err), 0) << err.str();
    const std::vector<std::string> lines = Lines(out.str());
    // Without this, a command that printed nothing would pass the width check, whose loop would
    // have no line to look at.
    ASSERT_GT(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(DisplayWidth(line), 80u) << line;
  }
  // A footer that was one long line reads on, word for word, over lines of its own.
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(cli::RunCutseq({"cutseq", "list", "--help"}, out, err), 0);
  // Wrapping may break this sentence at any blank, so it is searched for in the output of Words,
  // where breaks and indents no longer show.
  EXPECT_NE(Words(out.str()).find("Standard input (-) has no name and is read as a plain table; "
                                  "a package comes through it unpacked: cutseq unpack - -o - | "
                                  "cutseq list -."),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace quindle
