#include "viewer/scratch_file.h"

#include <system_error>

#include "common/io.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;

// Whether this process, with its effective user, may create a file in folder.
bool CanCreateFilesIn(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_directory(folder, ignored) && CheckWriteAccess(folder, true).has_value();
}

}  // namespace

fs::path ScratchFilePath(const fs::path& programFolder) {
  if (CanCreateFilesIn(programFolder)) return programFolder / kScratchFileName;
  const fs::path cache = UserFolder(UserFolderKind::Cache);
  if (cache.empty()) return programFolder / kScratchFileName;
  std::error_code ignored;  // a folder that cannot be made shows when the file is written
  if (fs::create_directories(cache, ignored)) {
    // Only its user reads the cache, as the desktop's rules for the folder ask.
    fs::permissions(cache, fs::perms::owner_all, fs::perm_options::replace, ignored);
  }
  return cache / kScratchFileName;
}

}  // namespace quindle
