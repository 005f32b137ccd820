/*
 * Opens a table or package and leaves it ready for its records to be read: the kind comes from the
 * path, a package is unpacked into memory, and the header is read from whichever bytes result.
 * Later reading through data thus need not tell the two apart.
 */
#include "cli/cutscene_file.h"

#include <utility>

#include "cli/tool_io.h"
#include "cutscene/pak.h"

namespace quindle::cli {

Result<Bytes, PakFailure> UnpackPackage(const std::filesystem::path& path,
                                        const RandomAccessFile& package) {
  auto table = UnpackPak(package);
  // UnpackPak is given only the bytes, so the path is added to its failure here.
  if (!table) return WithPakPath(table.error(), ReportedInputPath(path));
  return table;
}

Result<CutSceneFile, ToolFailure> OpenCutSceneFile(const std::filesystem::path& path) {
  auto input = OpenToolInput(path);
  if (!input) return ToolFailure(input.error());
  return ReadCutSceneFile(path, std::move(input).value());
}

Result<CutSceneFile, ToolFailure> ReadCutSceneFile(const std::filesystem::path& path,
                                                   std::unique_ptr<RandomAccessFile> input) {
  CutSceneFile file;
  file.path = path;
  file.kind = TableKindOf(path);
  if (file.kind.isPackage) {
    auto unpacked = UnpackPackage(path, *input);
    input.reset();  // the package goes before its table is used
    if (!unpacked) return ToolFailure(unpacked.error());
    // The memory file takes over the unpacked buffer, so no second copy of the table is held.
    file.data = std::make_unique<MemoryFile>(std::move(unpacked).value());
  } else {
    file.data = std::move(input);
  }
  auto header = ReadTableHeader(*file.data);
  if (!header) return ToolFailure(TableReadFailure{path, header.error()});
  file.table.header = std::move(header).value();
  return file;
}

}  // namespace quindle::cli
