/*
 * Opens an input, then reads its header and its records in that order, stops at the first failure
 * and hands back the file only when every step has succeeded.
 */
#include "cli/cutscene_input.h"

#include <utility>

#include "cli/tool_io.h"

namespace quindle::cli {

Result<CutSceneFile, ToolFailure> ReadCutSceneInput(const std::filesystem::path& path) {
  auto input = OpenToolInput(path);
  if (!input) return ToolFailure(input.error());
  auto opened = ReadCutSceneFile(ReportedInputPath(path), std::move(input).value());
  if (!opened) return ToolFailure(opened.error());
  if (auto read = ReadCutSceneFileRecords(opened.value()); !read) {
    return ToolFailure(CutSceneFileFailure(read.error()));
  }
  return std::move(opened).value();
}

}  // namespace quindle::cli
