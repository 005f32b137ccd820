#include "cli/object_file.h"

#include "common/io.h"

namespace quindle::cli {

Result<std::unique_ptr<ObjectIdTables>, ObjectIdFailure> LoadObjectFile(
    const std::filesystem::path& path) {
  // Opened here rather than through a single-byte path text, so that any name on this file
  // system can be given.
  auto file = DiskFile::Open(path, MissingFile::Fail);
  if (!file)
    return ObjectIdFailure{ObjectIdError::CannotOpen, path, DescribeIoFailure(file.error())};
  return ReadObjectIDs(*file.value());
}

}  // namespace quindle::cli
