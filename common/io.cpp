#include "common/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace quindle {
namespace {

IoError ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return IoError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return IoError::AccessDenied;
    case EISDIR:
      return IoError::IsDirectory;
    case ENOSPC:
    case EDQUOT:
      return IoError::NoSpace;
    default:
      return IoError::Failed;
  }
}

IoFailure FailureFromErrno(IoOperation operation, const std::filesystem::path& path, int error) {
  return IoFailure{operation, ErrorFromErrno(error), path, error};
}

// Closes a descriptor when it goes out of scope.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

constexpr int kMaxSymlinkHops = 40;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

std::string DescribeIoFailure(const IoFailure& failure) {
  const char* verb = "open";
  if (failure.operation == IoOperation::Read) verb = "read";
  if (failure.operation == IoOperation::Write) verb = "write";
  const char* reason = "the system reported an error";
  switch (failure.code) {
    case IoError::NotFound:
      reason = "no such file or folder";
      break;
    case IoError::AccessDenied:
      reason = "access denied";
      break;
    case IoError::IsDirectory:
      reason = "it is a folder, not a file";
      break;
    case IoError::NotRegular:
      reason = "it is not a regular file";
      break;
    case IoError::NoMemory:
      reason = "not enough memory to hold it";
      break;
    case IoError::NoSpace:
      reason = "the disk is full";
      break;
    case IoError::Failed:
      if (failure.systemError != 0) reason = std::strerror(failure.systemError);
      break;
  }
  const std::string name = failure.path.empty() ? "the file" : failure.path.string();
  return std::string("cannot ") + verb + " " + name + ": " + reason;
}

Result<std::size_t, IoFailure> MemoryFile::ReadAt(std::uint64_t offset,
                                                  std::span<std::uint8_t> out) const {
  if (offset >= bytes_.size()) return std::size_t{0};
  const std::size_t count = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

Result<std::unique_ptr<DiskFile>, IoFailure> DiskFile::Open(const std::filesystem::path& path,
                                                            MissingFile missing) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (missing == MissingFile::CreateEmpty) flags |= O_CREAT;
  FdGuard fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) return FailureFromErrno(IoOperation::Open, path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return FailureFromErrno(IoOperation::Open, path, errno);
  if (S_ISDIR(info.st_mode))
    return IoFailure{IoOperation::Open, IoError::IsDirectory, path, EISDIR};
  return std::unique_ptr<DiskFile>(new DiskFile(fd.release(), path));
}

DiskFile::~DiskFile() { ::close(fd_); }

std::uint64_t DiskFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::size_t, IoFailure> DiskFile::ReadAt(std::uint64_t offset,
                                                std::span<std::uint8_t> out) const {
  std::size_t total = 0;
  while (total < out.size()) {
    const ssize_t got =
        ::pread(fd_, out.data() + total, out.size() - total, static_cast<off_t>(offset + total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailureFromErrno(IoOperation::Read, path_, errno);
    }
    if (got == 0) break;  // end of file
    total += static_cast<std::size_t>(got);
  }
  return total;
}

Status<IoFailure> ReadAtZeroFilled(const RandomAccessFile& file, std::uint64_t offset,
                                   std::span<std::uint8_t> out) {
  auto got = file.ReadAt(offset, out);
  if (!got) return got.error();
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got.value()), out.end(), 0);
  return kOk;
}

Result<Bytes, IoFailure> ReadWholeFile(const RandomAccessFile& file) {
  Bytes bytes;
  try {
    bytes.resize(file.Size());
  } catch (const std::bad_alloc&) {
    return IoFailure{IoOperation::Read, IoError::NoMemory, {}, ENOMEM};
  } catch (const std::length_error&) {
    return IoFailure{IoOperation::Read, IoError::NoMemory, {}, ENOMEM};
  }
  auto got = file.ReadAt(0, bytes);
  if (!got) return got.error();
  bytes.resize(got.value());
  return bytes;
}

Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      std::span<const std::uint8_t> bytes) {
  // Write through symbolic links to the file they name, as editors do, also where that file
  // does not exist yet; a loop of links ends in a failure below.
  std::filesystem::path target = destination;
  std::error_code linkError;
  for (int hop = 0; hop < kMaxSymlinkHops && std::filesystem::is_symlink(target, linkError);
       ++hop) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, linkError);
    if (linkError) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }

  mode_t mode = 0666 & ~CurrentUmask();
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      return IoFailure{IoOperation::Write, IoError::IsDirectory, destination, EISDIR};
    }
    // A rename would put a file in the place of a device or a pipe.
    if (!S_ISREG(existing.st_mode)) {
      return IoFailure{IoOperation::Write, IoError::NotRegular, destination, 0};
    }
    // The rename would replace a file that its owner made read-only; refuse as a write would.
    if (::access(target.c_str(), W_OK) != 0) {
      return FailureFromErrno(IoOperation::Write, destination, errno);
    }
    mode = existing.st_mode & 07777;
  } else if (errno == ELOOP) {
    return FailureFromErrno(IoOperation::Write, destination, errno);
  }

  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  FdGuard fd(::mkstemp(pattern.data()));
  if (fd.get() < 0) return FailureFromErrno(IoOperation::Write, destination, errno);
  const std::filesystem::path temporary = pattern;

  auto fail = [&](int error) -> Status<IoFailure> {
    ::unlink(temporary.c_str());
    return FailureFromErrno(IoOperation::Write, destination, error);
  };
  if (::fchmod(fd.get(), mode) != 0) return fail(errno);
  if (!WriteAll(fd.get(), bytes)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable.
  FdGuard dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return kOk;
}

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return executable.parent_path();
}

}  // namespace quindle
