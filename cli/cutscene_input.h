#pragma once

#include <filesystem>

#include "cli/failure.h"
#include "common/result.h"
#include "cutscene/cutscene_file.h"

namespace quindle::cli {

// The input at path (a file, a stream, "-" for standard input) read as the viewer reads a chosen
// file (cutscene/cutscene_file.h): its kind from its name, a package unpacked in memory, the
// header and the records of its kind. Failures name the input as ReportedInputPath does.
Result<CutSceneFile, ToolFailure> ReadCutSceneInput(const std::filesystem::path& path);

}  // namespace quindle::cli
