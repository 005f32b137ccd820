#include "cli/object_file.h"

#include "cli/path_option.h"
#include "common/io.h"

namespace quindle::cli {

ObjectTablesResult LoadObjectFile(const std::filesystem::path& path) {
  // Opened here rather than through a single-byte path text, so that any name on this file
  // system can be given.
  auto file = DiskFile::Open(path, MissingFile::Fail);
  if (!file)
    return ObjectIdFailure{ObjectIdError::CannotOpen, path, DescribeIoFailure(file.error())};
  return ReadObjectIDs(*file.value());
}

ObjectFileOption::ObjectFileOption(CLI::App& command, const std::string& description)
    : option_(AddPathOption(command, "--objects", path_, description)) {}

ObjectTablesResult ObjectFileOption::LoadIfGiven() const {
  // An empty name given on purpose is a file that cannot be found, not a missing option.
  if (option_->count() == 0) return std::unique_ptr<ObjectIdTables>();
  return LoadObjectFile(path_);
}

}  // namespace quindle::cli
