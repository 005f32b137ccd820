#pragma once

// Runs the built cutseq program and captures what it prints, for tests of the tool as its
// users meet it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/io.h"

namespace quindle::testing {

struct CutseqRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

enum class Privileges {
  AsIs,
  Dropped,  // run as an unprivileged user, so that file permissions apply also under root
};

CutseqRun RunCutseq(const std::vector<std::string>& arguments,
                    Privileges privileges = Privileges::AsIs);

Bytes ReadBytes(const std::filesystem::path& path);

// The lines of a program's output, without their line feeds.
std::vector<std::string> Lines(const std::string& output);

}  // namespace quindle::testing
