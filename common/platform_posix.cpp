// The file helpers' system calls on POSIX systems.

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "common/pending_removals.h"
#include "common/platform.h"

namespace quindle::platform {
namespace {

// Carries out the file operations with direct system calls and turns their errno values into
// IoFailure results. A SystemFile owns one descriptor, with -1 marking an object that owns none;
// opening or duplicating produces it, moving hands it on, and closing or destruction ends it.
// Failures from its methods name the stored report path rather than the path opened, so a
// temporary file can fail under its destination's name. To replace a file, the temporary one is
// created in the destination's folder, written and flushed, and then renamed by ReplaceFile. This
// mapping sends codes without a case to Failed; ENXIO and EPIPE, whose meaning depends on the
// call, are interpreted by Open and WriteAll before they get here.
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
    case ENOMEM:
      return IoError::NoMemory;
    default:
      return IoError::Failed;
  }
}

// Takes the error as a value, so that a caller can save errno before cleanup calls overwrite it.
IoFailure FailureFromErrno(IoOperation operation, const std::filesystem::path& path, int error) {
  return IoFailure{operation, ErrorFromErrno(error), path, error};
}

// Sockets and block devices match none of the tests and come out as Other.
FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  return FileKind::Other;
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

FileIdentity IdentityOfStatus(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Keeps a reader that goes away from ending the program with SIGPIPE while this thread writes:
// the write then fails with EPIPE, and the signal it raised is taken back before SIGPIPE is let
// through again. A SIGPIPE that was already waiting stays for the program.
class SigpipeHeldBack {
 public:
  // Pending signals are looked up before SIGPIPE is blocked, so that the destructor can tell a
  // signal raised by this object's writes from one the program already had waiting.
  SigpipeHeldBack() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
  }
  ~SigpipeHeldBack() {
    // Standard signals do not queue: with one SIGPIPE already pending, another merges into it, and
    // taking it back would also take the program's own.
    if (!wasPending_) {
      const timespec noWait{};
      // The zero timeout makes the call return at once when nothing is pending. This must happen
      // before the old mask returns, or the pending signal would be delivered at that moment.
      while (::sigtimedwait(&sigpipe_, nullptr, &noWait) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  sigset_t sigpipe_;
  sigset_t previous_;
  bool wasPending_ = false;
};

// The interrupts that end a program by default, after which a temporary file being written is
// removed first.
constexpr std::array<int, 3> kInterrupts = {SIGINT, SIGTERM, SIGHUP};

constinit PendingRemovals<char> pendingRemovals;

extern "C" void RemoveTemporariesAndEnd(int interrupt) {
  pendingRemovals.RemoveAll([](const char* path) { ::unlink(path); });
  // Ended by the interrupt itself, as without this handler, so that the parent sees which one
  // ended it. The interrupt is held back while its handler runs and comes when it returns.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(interrupt, &byDefault, nullptr);
  ::raise(interrupt);
}

// Installs the handler for each interrupt that would end the program as it stands: one that the
// program ignores (nohup, a shell's background job) or handles itself stays so.
void RemoveTemporariesOnInterrupt() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int interrupt : kInterrupts) {
      struct sigaction current {};
      if (::sigaction(interrupt, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
          current.sa_handler != SIG_DFL) {
        continue;
      }
      struct sigaction removing {};
      removing.sa_handler = RemoveTemporariesAndEnd;
      sigfillset(&removing.sa_mask);  // one handler at a time, whichever interrupts come
      ::sigaction(interrupt, &removing, nullptr);
    }
  });
}

// Holds back the interrupts on this thread while a temporary file is made, put in place or
// removed, together with keeping or dropping its name: none comes in between.
class InterruptsHeldBack {
 public:
  InterruptsHeldBack() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int interrupt : kInterrupts) sigaddset(&interrupts, interrupt);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous_);
  }
  ~InterruptsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

// A temporary file's name as the handler removes it: absolute, so that it holds wherever the
// program's current folder is then.
std::string RemovalName(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path.string() : absolute.string();
}

}  // namespace

// A folder opens successfully for reading, so callers have to ask Kind() to tell it from a file.
Result<SystemFile, IoFailure> SystemFile::Open(const std::filesystem::path& path, OpenMode mode,
                                               IoOperation operation,
                                               const std::filesystem::path& reportAs) {
  // O_NONBLOCK keeps open() from waiting for a FIFO's other end; it is cleared at once after.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::ReadOrCreate:
      flags |= O_RDONLY | O_CREAT;
      break;
    case OpenMode::WriteExisting:
      flags |= O_WRONLY;
      break;
  }
  // The mode matters only with O_CREAT, and the umask narrows it: 0666 under a umask of 022
  // creates the file as 0644.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    // Saved first, because the stat() below may change errno.
    const int error = errno;
    // ENXIO: a FIFO opened for writing without a reader, or a socket, which no file call opens.
    struct stat info {};
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0) {
      return IoFailure{operation, S_ISFIFO(info.st_mode) ? IoError::NoReader : IoError::NotRegular,
                       reportAs, error};
    }
    return FailureFromErrno(operation, reportAs, error);
  }
  // The object takes the descriptor before the next calls, so that an early return closes it.
  SystemFile file(fd, reportAs);
  // The current flags are read first so that only O_NONBLOCK is removed. From then on, reads and
  // writes on a stream wait for data or room instead of failing with EAGAIN.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    return FailureFromErrno(operation, reportAs, errno);
  }
  return file;
}

Result<std::pair<SystemFile, std::filesystem::path>, IoFailure> SystemFile::CreateTemporary(
    const std::filesystem::path& folder, unsigned mode, const std::filesystem::path& reportAs) {
  std::string pattern = (folder / ".quindle-XXXXXX").string();
  const InterruptsHeldBack heldBack;
  RemoveTemporariesOnInterrupt();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return FailureFromErrno(IoOperation::Write, reportAs, errno);
  SystemFile file(fd, reportAs);
  std::filesystem::path temporary = pattern;
  pendingRemovals.Add(RemovalName(temporary));
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int error = errno;
    RemoveFile(temporary);
    return FailureFromErrno(IoOperation::Write, reportAs, error);
  }
  return std::pair{std::move(file), std::move(temporary)};
}

// Duplicates, so that closing one leaves the process's own stream open.
SystemFile SystemFile::StandardInput() {
  // The duplicate shares its file position with the process's stream. If the stream is closed,
  // fcntl gives -1, and later calls on the object fail with EBADF.
  return SystemFile(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), kStandardInputName);
}

SystemFile SystemFile::StandardOutput() {
  return SystemFile(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), kStandardOutputName);
}

SystemFile::SystemFile(SystemFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), reportAs_(std::move(other.reportAs_)) {}

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
  // Without this test, a self-move would close the descriptor that it is meant to keep.
  if (this != &other) {
    if (handle_ >= 0) ::close(Descriptor(handle_));
    handle_ = std::exchange(other.handle_, -1);
    reportAs_ = std::move(other.reportAs_);
  }
  return *this;
}

SystemFile::~SystemFile() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

Result<FileKind, IoFailure> SystemFile::Kind() const {
  struct stat info {};
  if (::fstat(Descriptor(handle_), &info) != 0) {
    return FailureFromErrno(IoOperation::Open, reportAs_, errno);
  }
  return KindOfMode(info.st_mode);
}

// Unlike IdentityOf, which answers for whatever stat() finds, this gives an identity to regular
// files only.
std::optional<FileIdentity> SystemFile::Identity() const {
  struct stat info {};
  if (::fstat(Descriptor(handle_), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOfStatus(info);
}

Result<std::uint64_t, IoFailure> SystemFile::Size() const {
  struct stat info {};
  if (::fstat(Descriptor(handle_), &info) != 0) {
    return FailureFromErrno(IoOperation::Read, reportAs_, errno);
  }
  return info.st_size < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(info.st_size);
}

Result<std::size_t, IoFailure> SystemFile::ReadAt(std::uint64_t offset,
                                                  std::span<std::uint8_t> out) const {
  // No file reaches past the largest offset; the system refuses reads that would.
  constexpr std::uint64_t kLargestOffset = std::numeric_limits<off_t>::max();
  if (offset >= kLargestOffset) return std::size_t{0};
  // Shortens the request to end at the largest offset: 100 bytes asked for 10 below it become 10.
  // The test above keeps the subtraction from wrapping.
  out = out.first(
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), kLargestOffset - offset)));
  std::size_t total = 0;
  // pread may return fewer bytes than asked before the end of the file, so the loop goes on until
  // out is full or a read gives 0. An error after some bytes discards the count and reports the
  // failure.
  while (total < out.size()) {
    const ssize_t got = ::pread(Descriptor(handle_), out.data() + total, out.size() - total,
                                static_cast<off_t>(offset + total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailureFromErrno(IoOperation::Read, reportAs_, errno);
    }
    if (got == 0) break;  // end of file
    total += static_cast<std::size_t>(got);
  }
  return total;
}

// Makes one successful read, which may fill only part of out. An empty out also gives 0, which
// looks like the end of the stream, so callers need to pass room for at least one byte.
Result<std::size_t, IoFailure> SystemFile::ReadNext(std::span<std::uint8_t> out) const {
  for (;;) {
    const ssize_t got = ::read(Descriptor(handle_), out.data(), out.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return FailureFromErrno(IoOperation::Read, reportAs_, errno);
  }
}

Status<IoFailure> SystemFile::WriteAll(std::span<const std::uint8_t> bytes) const {
  // Must live through the whole loop, since any of the writes may raise SIGPIPE.
  const SigpipeHeldBack heldBack;
  while (!bytes.empty()) {
    const ssize_t written = ::write(Descriptor(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // The FIFO's or pipe's reader went away while the bytes were being written.
      if (errno == EPIPE) return IoFailure{IoOperation::Write, IoError::NoReader, reportAs_, EPIPE};
      return FailureFromErrno(IoOperation::Write, reportAs_, errno);
    }
    // A write may take only part: if 4 of 10 bytes go in, the next round offers the remaining 6.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return kOk;
}

// pwrite leaves the file's position alone, so offset has to advance with the bytes: if 6 of 10
// bytes are written at 4096, the other 4 go to 4102. A failure can leave the earlier part written.
Status<IoFailure> SystemFile::WriteAt(std::uint64_t offset,
                                      std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    const ssize_t written =
        ::pwrite(Descriptor(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return FailureFromErrno(IoOperation::Write, reportAs_, errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Truncate(std::uint64_t length) const {
  if (::ftruncate(Descriptor(handle_), static_cast<off_t>(length)) != 0) {
    return FailureFromErrno(IoOperation::Write, reportAs_, errno);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Lock(bool exclusive, bool wait) const {
  const int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  while (::flock(Descriptor(handle_), operation) != 0) {
    if (errno == EWOULDBLOCK)
      return IoFailure{IoOperation::Write, IoError::InUse, reportAs_, errno};
    if (errno != EINTR) return FailureFromErrno(IoOperation::Write, reportAs_, errno);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Unlock() const {
  if (::flock(Descriptor(handle_), LOCK_UN) != 0) {
    return FailureFromErrno(IoOperation::Write, reportAs_, errno);
  }
  return kOk;
}

Status<IoFailure> SystemFile::FlushToDisk() const {
  if (::fsync(Descriptor(handle_)) != 0) {
    return FailureFromErrno(IoOperation::Write, reportAs_, errno);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Close() {
  // The handle is given up before close() is called, so that the destructor cannot close the
  // number again, even after a failure, when it may already belong to another file. A second
  // Close() does nothing and succeeds.
  const int fd = Descriptor(std::exchange(handle_, -1));
  if (fd >= 0 && ::close(fd) != 0) return FailureFromErrno(IoOperation::Write, reportAs_, errno);
  return kOk;
}

Result<PathInfo, IoFailure> InspectPath(const std::filesystem::path& path,
                                        const std::filesystem::path& reportAs) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return FailureFromErrno(IoOperation::Write, reportAs, errno);
  // The mask keeps the set-user-ID, set-group-ID and sticky bits along with the permissions: a
  // st_mode of 0100644 gives Regular and 0644.
  return PathInfo{KindOfMode(info.st_mode), static_cast<unsigned>(info.st_mode & 07777)};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOfStatus(info);
}

// Any failure counts as no, including a path that does not exist.
bool MayWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

unsigned DefaultFileMode() {
  // The umask can be read only by setting it, so it is replaced for a moment and put back. A mask
  // of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

Status<IoFailure> ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              const std::filesystem::path& reportAs) {
  {
    const InterruptsHeldBack heldBack;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return FailureFromErrno(IoOperation::Write, reportAs, errno);
    }
    pendingRemovals.Forget(RemovalName(from));
  }
  // Make the rename itself durable.
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return kOk;
}

void RemoveFile(const std::filesystem::path& path) {
  const InterruptsHeldBack heldBack;
  ::unlink(path.c_str());
  pendingRemovals.Forget(RemovalName(path));
}

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Falls back to the current folder where the link cannot be read, and to an empty path if that
  // fails too.
  if (error) return std::filesystem::current_path(error);
  return executable.parent_path();
}

namespace {

// The value of an environment variable where it is an absolute path, as the desktop's rules for
// the user's folders ask; a relative one would follow the current folder.
std::optional<std::filesystem::path> AbsolutePathIn(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value is not absolute either, so it counts as unset.
  if (value == nullptr || !std::filesystem::path(value).is_absolute()) return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path HomeFolder() {
  if (auto home = AbsolutePathIn("HOME")) return *home;
  // The entry lies in storage that the C library reuses, so pw_dir is copied into a path before
  // anything else can ask for another user.
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr) return {};
  std::filesystem::path home(user->pw_dir);
  return home.is_absolute() ? home : std::filesystem::path();
}

}  // namespace

std::filesystem::path UserFolderBase(UserFolderKind kind) {
  const bool settings = kind == UserFolderKind::Settings;
  if (auto folder = AbsolutePathIn(settings ? "XDG_CONFIG_HOME" : "XDG_CACHE_HOME")) {
    return *folder;
  }
  std::filesystem::path home = HomeFolder();
  // Joining onto an empty path would give the relative ".config", which would follow the current
  // folder.
  if (home.empty()) return home;
  return home / (settings ? ".config" : ".cache");
}

Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder) {
  // Checked for the effective user, as the writes themselves will be.
  const int access = folder ? W_OK | X_OK : W_OK;
  if (::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) != 0) {
    const int error = errno;
    // Other errors, such as a missing path, count as success here and are left for the actual
    // write to report. A read-only file system is refused as AccessDenied too.
    if (ErrorFromErrno(error) == IoError::AccessDenied) {
      return IoFailure{IoOperation::Write, IoError::AccessDenied, path, error};
    }
  }
  return kOk;
}

std::string SystemErrorText(int systemError) { return std::strerror(systemError); }

}  // namespace quindle::platform
