#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace quindle {
namespace platform {
class SystemFile;
}

// Byte buffers. Their memory comes from calloc, so that ZeroBytes(n) can give n zero bytes
// without writing them: the pages of a large buffer that nothing writes are never touched (a
// package may declare 2 GiB and give 5 bytes). Every other way of making or growing Bytes gives
// zero bytes the usual way, so that a buffer made shorter and grown again holds zeros there.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;

  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* memory = std::calloc(count == 0 ? 1 : count, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }

  // Value-initialises, except while ZeroBytes makes a buffer of memory fresh from calloc.
  template <typename U>
  void construct(U* place) {
    if (constructingFreshMemory) {
      ::new (static_cast<void*>(place)) U;
    } else {
      ::new (static_cast<void*>(place)) U();
    }
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }

  static inline thread_local bool constructingFreshMemory = false;
};

using Bytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// count zero bytes whose memory the system cleared: nothing writes them until they are used.
inline Bytes ZeroBytes(std::size_t count) {
  struct FreshMemory {
    FreshMemory() { ZeroedAllocator<std::uint8_t>::constructingFreshMemory = true; }
    ~FreshMemory() { ZeroedAllocator<std::uint8_t>::constructingFreshMemory = false; }
  } fresh;
  return Bytes(count);
}

// Bytes at an offset of a file.
struct ByteRun {
  std::uint64_t offset = 0;
  Bytes bytes;

  bool operator==(const ByteRun&) const = default;
};

// A file's content as its length and runs of its bytes, in offset order and apart from each
// other; every byte outside the runs is zero. A long file of few runs costs only their memory.
struct SparseBytes {
  std::uint64_t length = 0;
  std::vector<ByteRun> runs;

  bool operator==(const SparseBytes&) const = default;
};

// The whole content in one buffer; nullopt where memory cannot hold it.
std::optional<Bytes> FlatBytes(const SparseBytes& content);

// The index of the first byte that is not zero, or bytes.size(); long zero stretches are passed
// over at the speed of memory.
std::size_t FirstNonZeroByte(std::span<const std::uint8_t> bytes);

enum class IoOperation { Open, Read, Write };

enum class IoError {
  NotFound,      // no such file or folder
  AccessDenied,  // permissions, or a read-only file system
  InUse,         // another program has the file open, without sharing it, or has it locked
  InvalidName,   // the name is not one the file system takes (Windows: "a|b.bin", "*.bin")
  ReservedName,  // Windows: a device's name (CON, NUL, AUX, COM1, nul.txt), which opens the device
  IsDirectory,   // the path names a folder
  NotRegular,    // the path names a device, a pipe or another special file
  NoMemory,      // the file is too large to hold in memory
  NoSpace,       // the disk or a quota is full
  NoWriter,      // a FIFO or pipe that ended without a byte: no program wrote to it
  NoReader,      // a FIFO that no program reads from
  Failed,        // any other failure the system reports
};

struct IoFailure {
  IoOperation operation;
  IoError code;
  std::filesystem::path path;
  int systemError = 0;  // errno (GetLastError() on Windows), where the system gave one

  bool operator==(const IoFailure&) const = default;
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

// Content given as runs (SparseBytes), read as a file: a table built in memory, which may be
// long and mostly zero, without the memory of its zero bytes.
class SparseBytesFile final : public RandomAccessFile {
 public:
  explicit SparseBytesFile(SparseBytes content) : content_(std::move(content)) {}

  std::uint64_t Size() const override { return content_.length; }
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override;

  const SparseBytes& content() const { return content_; }

 private:
  SparseBytes content_;
};

// What opening a path that names no file does.
enum class MissingFile {
  Fail,         // report NotFound
  CreateEmpty,  // create an empty file and open it
};

namespace detail {
// The input that OpenInput and OpenStandardInput give for a file opened as path.
Result<std::unique_ptr<RandomAccessFile>, IoFailure> InputOf(platform::SystemFile&& file,
                                                             const std::filesystem::path& path,
                                                             std::uint64_t maxStreamBytes);
}  // namespace detail

// A regular file on disk, opened for reading only; closed when the object goes.
class DiskFile final : public RandomAccessFile {
 public:
  // Never waits: a folder gives IsDirectory, and a FIFO, a device or another special file
  // NotRegular ("it is not a regular file"), without waiting for a FIFO's writer.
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
  friend Result<std::unique_ptr<RandomAccessFile>, IoFailure> detail::InputOf(
      platform::SystemFile&& file, const std::filesystem::path& path, std::uint64_t maxStreamBytes);
  DiskFile(std::unique_ptr<platform::SystemFile> file, std::filesystem::path path);

  std::unique_ptr<platform::SystemFile> file_;
  std::filesystem::path path_;
};

// The names that failures give the process's standard streams.
inline constexpr const char* kStandardInputName = "standard input";
inline constexpr const char* kStandardOutputName = "standard output";

// The most that OpenInput holds of a stream: more than any of cutseq's inputs needs.
inline constexpr std::uint64_t kMaxStreamInput = std::uint64_t{1} << 30;

// An input that is read whole, whatever it is (for cutseq, whose inputs are all read whole): a
// regular file is opened as a DiskFile; a pipe, a FIFO or a character device (/dev/stdin on a pipe,
// a terminal) is read front to back into a MemoryFile until it ends. Folders give IsDirectory,
// sockets and block devices NotRegular; a stream longer than maxStreamBytes or than memory allows
// gives NoMemory.
//
// Neither opening nor reading waits for a FIFO that no program holds open for writing (a
// writer that waits in its own open counts as holding it). A FIFO or a pipe that ends without
// giving a byte, whether nobody wrote to it or its writer closed it empty, gives NoWriter ("no
// program wrote anything to it"); a device that gives nothing, such as /dev/null, reads as an
// empty file.
Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenInput(
    const std::filesystem::path& path, std::uint64_t maxStreamBytes = kMaxStreamInput);

// The process's standard input, read as OpenInput reads a path, from the handle the process was
// given (never through a name such as /dev/stdin, which Windows has not): a redirected file
// where it lies, a pipe or a terminal to its end. Failures name kStandardInputName.
Result<std::unique_ptr<RandomAccessFile>, IoFailure> OpenStandardInput(
    std::uint64_t maxStreamBytes = kMaxStreamInput);

// Whether two paths lead to one file, by name, through links or by another name of the same file
// (device and inode, or volume and file index). A named pipe is never opened to find out, since
// opening it would connect to its server.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether standard input is the regular file at path, as "< path" makes it.
bool IsStandardInputFile(const std::filesystem::path& path);

// Reads exactly out.size() bytes at offset; bytes past the end of the file read as zero.
Status<IoFailure> ReadAtZeroFilled(const RandomAccessFile& file, std::uint64_t offset,
                                   std::span<std::uint8_t> out);

// The whole content of a file, in one read; NoMemory where it cannot be held.
Result<Bytes, IoFailure> ReadWholeFile(const RandomAccessFile& file);

// Blocks of this many zero bytes, at a multiple of it from the start of the file, are left as
// holes where a new file is written: they read as zero, take no room on the disk and cost no
// time to write. A file system without holes fills them with zero bytes itself.
inline constexpr std::size_t kHoleBlockSize = 4096;

// Makes the file at destination hold exactly bytes. A symbolic link is followed to the file it
// names.
// - A new file, or an existing regular file in a folder that takes new files, is replaced
//   whole or left untouched: the bytes go to a temporary file of a short name of its own
//   (".quindle-XXXXXX") in the same folder, which is flushed and then renamed over it. Its zero
//   blocks are left as holes (kHoleBlockSize).
// - An existing file that may be written, in a folder that takes no new file, is written in
//   place: from its first byte, zero bytes included, then cut to the bytes' length and flushed
//   to disk. A failure there can leave it changed, and is reported.
// - A character device (/dev/null) or a FIFO is written into as it is, never created, renamed
//   or flushed; a FIFO that no program reads from gives NoReader at once instead of waiting,
//   and so does one whose reader goes away before all bytes are in (never a SIGPIPE).
// - An existing file that cannot be written is refused (AccessDenied), and so are folders
//   (IsDirectory) and other special files (NotRegular).
Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      std::span<const std::uint8_t> bytes);
// The same for content given as runs; the stretches between them are holes in a new file.
Status<IoFailure> WriteFileAtomically(const std::filesystem::path& destination,
                                      const SparseBytes& content);

// Writes all bytes to the process's standard output, for outputs named "-"; failures name the
// path kStandardOutputName.
Status<IoFailure> WriteToStandardOutput(std::span<const std::uint8_t> bytes);
Status<IoFailure> WriteToStandardOutput(const SparseBytes& content);

// The folder that holds the running program's executable.
std::filesystem::path ExecutableDirectory();

// The system's own text for an error code that it gave: errno, or on Windows GetLastError() and
// the registry calls' codes.
std::string SystemErrorText(int code);

// The user's folders that the program keeps its files in.
enum class UserFolderKind {
  Settings,  // the settings store
  Cache,     // what can be made again, such as the scratch file of an unpacked package
};

// The program's own folder ("quindle") among the user's folders of that kind. On POSIX systems
// inside $XDG_CONFIG_HOME or $XDG_CACHE_HOME where that is an absolute path, else inside
// ~/.config or ~/.cache, the home folder being $HOME where that is an absolute path and else the
// user's entry in the password database. On Windows inside %APPDATA% (roaming) or %LOCALAPPDATA%
// (this machine only) where that is an absolute path, else inside the folder that the system
// knows by that role. Empty where no such folder can be found. Nothing is created.
std::filesystem::path UserFolder(UserFolderKind kind);

// An AccessDenied failure where this process may not write the file at path (folder: may not
// create files in the folder at path); success otherwise, also where path does not exist.
Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder);

// A lock on a lock file, held while the object lives: exclusive for writers, shared among
// readers. Taking it waits for any holder that it cannot share with, in this or another process.
class FileLock {
 public:
  // The exclusive lock; the lock file is created when missing and left in place.
  static Result<FileLock, IoFailure> Take(const std::filesystem::path& lockFile);
  // The same without waiting: IoError::InUse at once where another holder has the lock.
  static Result<FileLock, IoFailure> TryTake(const std::filesystem::path& lockFile);
  // A shared lock, where the lock file is there and can be opened: a reader creates nothing.
  static std::optional<FileLock> TakeSharedIfThere(const std::filesystem::path& lockFile);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();  // releases the lock

 private:
  explicit FileLock(std::unique_ptr<platform::SystemFile> file);
  static Result<FileLock, IoFailure> TakeExclusive(const std::filesystem::path& lockFile,
                                                   bool wait);
  std::unique_ptr<platform::SystemFile> file_;
};

}  // namespace quindle
