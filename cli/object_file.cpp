#include "cli/object_file.h"

#include "cli/path_option.h"
#include "cli/tool_io.h"
#include "common/io.h"

namespace quindle::cli {

ObjectTablesResult LoadObjectFile(const std::filesystem::path& path) {
  // Opened here rather than through a single-byte path text, so that any name on this file
  // system can be given, and a pipe as well as a file.
  auto file = OpenToolInput(path);
  if (!file)
    return ObjectIdFailure{ObjectIdError::CannotOpen, path, DescribeIoFailure(file.error())};
  auto tables = ReadObjectIDs(*file.value());
  if (!tables) {
    ObjectIdFailure failure = tables.error();
    failure.path = ReportedInputPath(path);
    return failure;
  }
  return tables;
}

ObjectFileOption::ObjectFileOption(CLI::App& command, const std::string& description)
    : option_(AddPathOption(command, "--objects", path_, description)) {}

void ObjectFileOption::RefuseSharedStandardInput(const std::filesystem::path& input) const {
  if (option_->count() > 0 && IsStandardStream(path_) && IsStandardStream(input)) {
    throw CLI::ValidationError("--objects",
                               "standard input can be read only once, and the "
                               "cut-scene file is read from it already");
  }
}

ObjectTablesResult ObjectFileOption::LoadIfGiven() const {
  // An empty name given on purpose is a file that cannot be found, not a missing option.
  if (option_->count() == 0) return std::unique_ptr<ObjectIdTables>();
  return LoadObjectFile(path_);
}

}  // namespace quindle::cli
