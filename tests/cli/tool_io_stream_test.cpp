// The buffer between the tool's text and a standard stream: pieces as a file, a pipe or a
// console takes them.

#include "cli/tool_io_stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quindle {
namespace {

using cli::EndOfWholeCharacters;
using cli::StandardStreamBuffer;

TEST(EndOfWholeCharacters, NeverCutsASequence) {
  const struct {
    std::string held;
    std::size_t end;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},             // the first of two bytes
      {"a\xE2\x82", 1},         // two of three
      {"a\xE2\x82\xAC", 4},     // "a€", whole
      {"\xF0\x9F\x98", 0},      // three of four
      {"\xF0\x9F\x98\x80", 4},  // whole
      {"\x80\x80", 2},          // bytes that begin nothing are given on as they are
      {"\xE2\x82\xAC\xE2\x82\xAC", 6},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(EndOfWholeCharacters(each.held), each.end) << ::testing::PrintToString(each.held);
  }
}

// The text a buffer is given, written through an ostream as the tool writes it, and the pieces
// that it gave on.
struct Written {
  std::vector<std::string> pieces;
  std::string text;  // the pieces one after the other
};

Written WriteThrough(StandardStreamBuffer::Pieces pieces, std::size_t capacity,
                     const std::vector<std::string>& writes) {
  Written written;
  {
    StandardStreamBuffer buffer(
        [&](std::string_view piece) {
          written.pieces.emplace_back(piece);
          return true;
        },
        pieces, capacity);
    std::ostream out(&buffer);
    for (const std::string& each : writes) out << each;
  }
  for (const std::string& piece : written.pieces) written.text += piece;
  return written;
}

// A listing of lines of every length around the buffer's, with characters of one to four bytes.
std::vector<std::string> ListingLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    for (int k = 0; k < i % 37; ++k)
      line += k % 3 == 0 ? "\xE2\x82\xAC" : k % 3 == 1 ? "e" : "\xF0\x9F\x98\x80";
    lines.push_back(line + "\n");
  }
  return lines;
}

TEST(StandardStreamBuffer, AFileOrPipeGetsEveryByteInFewPieces) {
  const std::vector<std::string> lines = ListingLines();
  std::string text;
  for (const std::string& line : lines) text += line;
  constexpr std::size_t kCapacity = 64;
  const Written written = WriteThrough(StandardStreamBuffer::Pieces::Any, kCapacity, lines);
  EXPECT_EQ(written.text, text);
  // One piece for each buffer filled, and the rest at the end; never one a character.
  EXPECT_LE(written.pieces.size(), text.size() / kCapacity + 1);
}

TEST(StandardStreamBuffer, AConsoleGetsWholeLinesAndNeverACutCharacter) {
  const std::vector<std::string> lines = ListingLines();
  std::string text;
  for (const std::string& line : lines) text += line;
  constexpr std::size_t kCapacity = 48;  // shorter than the longest lines
  const Written written = WriteThrough(StandardStreamBuffer::Pieces::WholeLines, kCapacity, lines);
  EXPECT_EQ(written.text, text);
  for (const std::string& piece : written.pieces) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(EndOfWholeCharacters(piece), piece.size());
    EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80);
    // Lines end a piece, except a line that the buffer cannot hold whole.
    if (piece.find('\n') != std::string::npos) {
      EXPECT_EQ(piece.back(), '\n');
    }
  }
  // Far fewer pieces than characters: a console call costs much more than a byte.
  EXPECT_LT(written.pieces.size(), text.size() / 8);
}

TEST(StandardStreamBuffer, AFlushGivesOnWhatIsHeldUpToItsLastWholeCharacter) {
  std::vector<std::string> pieces;
  StandardStreamBuffer buffer(
      [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
      },
      StandardStreamBuffer::Pieces::WholeLines);
  std::ostream out(&buffer);
  out << "no line feed" << std::flush;
  out << "cut \xE2\x82" << std::flush;  // the first two bytes of "€"
  out << "\xAC end" << std::endl;
  EXPECT_EQ(pieces, (std::vector<std::string>{"no line feed", "cut ", "\xE2\x82\xAC end\n"}));
}

TEST(StandardStreamBuffer, AWriteThatFailsFailsTheStream) {
  for (const auto pieces :
       {StandardStreamBuffer::Pieces::Any, StandardStreamBuffer::Pieces::WholeLines}) {
    StandardStreamBuffer buffer([](std::string_view) { return false; }, pieces, 16);
    std::ostream out(&buffer);
    out << "a line of more than sixteen bytes\n";
    out.flush();
    EXPECT_TRUE(out.bad());
  }
}

}  // namespace
}  // namespace quindle
