#pragma once

#include <filesystem>
#include <optional>

#include "common/io.h"
#include "common/result.h"

// Where the viewer puts the scratch file that holds an unpacked package.
namespace quindle {

inline constexpr const char* kScratchFileName = "CutSeq.bin.tmp";
// How many windows can each hold a scratch file of their own in one folder.
inline constexpr int kScratchFileCount = 16;

// The scratch file's path: beside the executable in programFolder where this process can create
// files there, and otherwise in the user's cache folder (UserFolder), which is made when
// missing. Where no folder can be made the path is still given, so that writing the file then
// fails and names it.
std::filesystem::path ScratchFilePath(const std::filesystem::path& programFolder);

// The scratch file that a window holds, and a lock on a lock file of its own in the system's
// folder of temporary files that tells every other window, of this process or another, that it
// is taken, for as long as the claim lives. A window that ends in any way releases its lock; the
// lock file stays, for the next window.
class ScratchFileClaim {
 public:
  ScratchFileClaim(std::filesystem::path path, std::optional<FileLock> lock)
      : path_(std::move(path)), lock_(std::move(lock)) {}
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<FileLock> lock_;  // none where no lock file can be made
};

// Every scratch file of the folder is held by another window; first is the first of them.
struct ScratchFilesHeld {
  std::filesystem::path first;
};

// Claims the first scratch file in the folder that ScratchFilePath chooses that no other window
// holds: "CutSeq.bin.tmp", where another window holds that "CutSeq.bin.2.tmp", and so on up to
// kScratchFileCount, so that two windows that open two packages each keep their own. Where no
// lock file can be made for the first file that no other window holds, that file is claimed
// without a lock, so that writing it then fails with its own reason, or works.
//
// Two windows that start at the same moment may both take the same free file; the later write
// then wins the name, and each window still reads the table that it wrote.
Result<ScratchFileClaim, ScratchFilesHeld> ClaimScratchFile(
    const std::filesystem::path& programFolder);

}  // namespace quindle
