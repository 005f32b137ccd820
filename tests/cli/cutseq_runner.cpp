#include "tests/cli/cutseq_runner.h"

#include <sstream>

#include "testsupport/files.h"

namespace quindle::testing {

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

}  // namespace quindle::testing
