#include "viewer/scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "common/io.h"
#include "common/text.h"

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

namespace {

// The name of the scratch file of that place among the folder's: "CutSeq.bin.tmp" first, then
// "CutSeq.bin.2.tmp" and so on.
std::string ScratchFileName(int place) {
  if (place == 1) return kScratchFileName;
  const std::string first = kScratchFileName;
  const std::size_t extension = first.rfind('.');
  return first.substr(0, extension) + "." + std::to_string(place) + first.substr(extension);
}

// The lock file of a scratch file, in the system's folder of temporary files, named after the
// scratch file's full path (FNV-1a of its UTF-8 text): beside it, it would be one more file in
// the program's folder, which holds the scratch file alone.
fs::path LockFileOf(const fs::path& scratchFile) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return {};
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : TextFromPath(fs::absolute(scratchFile, error))) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof name, "quindle-scratch-%016llx.lock",
                static_cast<unsigned long long>(hash));
  return temporary / name;
}

}  // namespace

Result<ScratchFileClaim, ScratchFilesHeld> ClaimScratchFile(const fs::path& programFolder) {
  const fs::path folder = ScratchFilePath(programFolder).parent_path();
  for (int place = 1; place <= kScratchFileCount; ++place) {
    fs::path scratchFile = folder / ScratchFileName(place);
    // Where no lock can be had (no temporary folder, a lock file that cannot be made), the
    // window takes this place without one, as before the locks; never a place that is held.
    const fs::path lockFile = LockFileOf(scratchFile);
    if (lockFile.empty()) return ScratchFileClaim(std::move(scratchFile), std::nullopt);
    auto lock = FileLock::TryTake(lockFile);
    if (lock) return ScratchFileClaim(std::move(scratchFile), std::move(lock).value());
    if (lock.error().code != IoError::InUse) {
      return ScratchFileClaim(std::move(scratchFile), std::nullopt);
    }
  }
  return ScratchFilesHeld{folder / kScratchFileName};
}

}  // namespace quindle
