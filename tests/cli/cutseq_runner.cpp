/*
 * Holds the parts of the runner that are the same on each platform: the short RunCutseq, which
 * forwards to the overload with streams, and helpers that read, split and compare output.
 */
#include "tests/cli/cutseq_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/columns.h"
#include "testsupport/files.h"

namespace quindle::testing {

CutseqRun RunCutseq(const std::vector<std::string>& arguments, Privileges privileges) {
  return RunCutseq(arguments, CutseqStreams{.privileges = privileges});
}

Bytes ReadBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  return Bytes(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void ExpectALongNameToLengthenOnlyItsLines(
    const std::function<std::string(const std::string& name)>& outputWithName, std::size_t uses) {
  const std::string capped(cli::Columns::kMaxPaddedWidth, 'c');
  const std::string huge(20'000, 'h');
  const std::string normal = outputWithName(capped);
  const std::string blownUp = outputWithName(huge);
  EXPECT_EQ(blownUp, Replaced(normal, '"' + capped + '"', '"' + huge + '"'));
  // The comparison above would also hold if the name were not shown at all, so the length pins the
  // number of uses.
  EXPECT_EQ(blownUp.size(), normal.size() + uses * (huge.size() - capped.size()));
}

}  // namespace quindle::testing
