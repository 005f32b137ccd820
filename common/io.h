#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace quindle {

using Bytes = std::vector<std::uint8_t>;

enum class IoOperation { Open, Read, Write };

enum class IoError {
  NotFound,      // no such file or folder
  AccessDenied,  // permissions, or a read-only file system
  IsDirectory,   // the path names a folder
  NotRegular,    // the path names a device, a pipe or another special file
  NoMemory,      // the file is too large to hold in memory
  NoSpace,       // the disk or a quota is full
  Failed,        // any other failure the system reports
};

struct IoFailure {
  IoOperation operation;
  IoError code;
  std::filesystem::path path;
  int systemError = 0;  // errno, where the system gave one
};

// "cannot open /x/cutseq.bin: no such file or folder" and the like.
std::string DescribeIoFailure(const IoFailure& failure);

// A file read at byte offsets, without a position of its own.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  virtual std::uint64_t Size() const = 0;

  // Reads up to out.size() bytes starting at offset and gives how many it read; fewer than
  // asked only where the file ends (none at all at or past its end).
  virtual Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                                std::span<std::uint8_t> out) const = 0;
};

// A file held in memory, for unpacked packages and for tests.
class MemoryFile final : public RandomAccessFile {
 public:
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t Size() const override { return bytes_.size(); }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override;

 private:
  Bytes bytes_;
};

// What opening a path that names no file does.
enum class MissingFile {
  Fail,         // report NotFound
  CreateEmpty,  // create an empty file and open it
};

// A file on disk, opened for reading only; closed when the object goes.
class DiskFile final : public RandomAccessFile {
 public:
  static Result<std::unique_ptr<DiskFile>, IoFailure> Open(const std::filesystem::path& path,
                                                           MissingFile missing = MissingFile::Fail);
  ~DiskFile() override;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::uint64_t Size() const override;
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override;

  const std::filesystem::path& path() const { return path_; }

 private:
  DiskFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::filesystem::path path_;
};

// Reads exactly out.size() bytes at offset; bytes past the end of the file read as zero.
Status<IoFailure> ReadAtZeroFilled(const RandomAccessFile& file, std::uint64_t offset,
                                   std::span<std::uint8_t> out);

// The whole content of a file, in one read; NoMemory where it cannot be held.
Result<Bytes, IoFailure> ReadWholeFile(const RandomAccessFile& file);

// Replaces the file at destination by one that holds exactly bytes, or leaves it untouched:
// the bytes go to a temporary file in the same folder, which is flushed and then renamed over
// the destination. A symbolic link is followed to the file it names. An existing destination
// that cannot be written, or that is not a regular file, is refused.
Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      std::span<const std::uint8_t> bytes);

// The folder that holds the running program's executable.
std::filesystem::path ExecutableDirectory();

}  // namespace quindle
