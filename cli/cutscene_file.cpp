#include "cli/cutscene_file.h"

#include <utility>

#include "cutscene/pak.h"

namespace quindle::cli {

Result<CutSceneFile, ToolFailure> OpenCutSceneFile(const std::filesystem::path& path) {
  CutSceneFile file;
  file.path = path;
  file.kind = TableKindOf(path);
  if (file.kind.isPackage) {
    auto unpacked = UnpackPak(path, MissingFile::Fail);
    if (!unpacked) return ToolFailure(unpacked.error());
    file.data = std::make_unique<MemoryFile>(std::move(unpacked).value());
  } else {
    auto opened = DiskFile::Open(path, MissingFile::Fail);
    if (!opened) return ToolFailure(opened.error());
    file.data = std::move(opened).value();
  }
  auto header = ReadTableHeader(*file.data);
  if (!header) return ToolFailure(TableReadFailure{path, header.error()});
  file.table.header = std::move(header).value();
  return file;
}

}  // namespace quindle::cli
