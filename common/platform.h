#pragma once

// The operating system's side of common/io: every system call that the file helpers make goes
// through these few functions, so that another system needs only its own source for them.
// Internal to the common library; the rest of the program uses common/io.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "common/io.h"
#include "common/result.h"

namespace quindle::platform {

// What a path or an open file is.
enum class FileKind {
  Regular,
  Directory,
  Fifo,             // a pipe or a FIFO
  CharacterDevice,  // a terminal, /dev/null and the like
  Other,            // a socket, a block device and the like
};

// Where a file lies: its device (volume) and its number there (inode, file index). Two names
// with one identity lead to one file.
// Where the device is not known (Wine tells no volume for a standard input that a Unix shell
// redirected from a file), the numbers alone decide: a file taken for another that has its
// number on another volume is refused as an output, which loses nothing.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::uint64_t indexHigh = 0;  // where a file system's numbers are longer (Windows' ReFS)
  bool deviceKnown = true;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.index == b.index && a.indexHigh == b.indexHigh &&
           (a.device == b.device || !a.deviceKnown || !b.deviceKnown);
  }
};

// How a file is opened. No way of opening waits for another program: a FIFO is opened without
// waiting for its other end.
enum class OpenMode {
  Read,           // reading only
  ReadOrCreate,   // reading only; a missing file is created empty
  WriteExisting,  // writing into an existing file or stream, never creating it
};

// An open file of the system, closed when the object goes.
class SystemFile {
 public:
  // Opens path. A FIFO that nobody holds for writing opens for reading at once; one that nobody
  // holds for reading does not open for writing, which fails with IoError::NoReader.
  // Its failures, and those of its reads and writes, name reportAs.
  static Result<SystemFile, IoFailure> Open(const std::filesystem::path& path, OpenMode mode,
                                            IoOperation operation,
                                            const std::filesystem::path& reportAs);
  // A temporary file of a name of its own in folder, of the given permission bits, opened for
  // writing; where the folder takes no new file, the failure says why. On Windows, where a
  // leading dot hides no file, it is hidden by its attribute, which ReplaceFile takes away.
  //
  // Until ReplaceFile puts it in place or RemoveFile removes it, an interrupt removes it before
  // the program ends: SIGINT, SIGTERM and SIGHUP, and the console's Ctrl+C, Ctrl+Break and
  // close. The program then ends as the interrupt ends a program: by the signal (a shell's
  // status 130 for SIGINT), or on Windows with STATUS_CONTROL_C_EXIT. A signal that the program
  // ignores or handles itself is left to it.
  static Result<std::pair<SystemFile, std::filesystem::path>, IoFailure> CreateTemporary(
      const std::filesystem::path& folder, unsigned mode, const std::filesystem::path& reportAs);
  // The process's standard input and output, as the process was given them: a file, a pipe, a
  // terminal or a console. Closing one leaves the process's own stream open.
  static SystemFile StandardInput();
  static SystemFile StandardOutput();

  SystemFile(SystemFile&& other) noexcept;
  SystemFile& operator=(SystemFile&& other) noexcept;
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;
  ~SystemFile();

  Result<FileKind, IoFailure> Kind() const;
  // The identity of the file on a disk that this is; nullopt for a stream or a device.
  std::optional<FileIdentity> Identity() const;
  Result<std::uint64_t, IoFailure> Size() const;
  // Reads up to out.size() bytes at offset; fewer only where the file ends.
  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // Reads the next bytes of a stream, waiting for them; 0 where the stream has ended, and at
  // once for a FIFO that no program holds for writing.
  Result<std::size_t, IoFailure> ReadNext(std::span<std::uint8_t> out) const;
  // Writes all bytes at the file's position (its first byte after opening), or into a stream,
  // waiting where a stream is full.
  Status<IoFailure> WriteAll(std::span<const std::uint8_t> bytes) const;
  // Writes all bytes at offset of a file. Bytes before it that nothing wrote read as zero; where
  // the file system keeps holes, they take no room.
  Status<IoFailure> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;
  // Cuts a file to length bytes, or makes it that long with zero bytes.
  Status<IoFailure> Truncate(std::uint64_t length) const;
  // Takes a lock on the whole file, exclusive or shared with other shared holders, until
  // Unlock(): waiting for any holder that it cannot share with, or, where wait is false,
  // failing at once with IoError::InUse.
  Status<IoFailure> Lock(bool exclusive, bool wait = true) const;
  Status<IoFailure> Unlock() const;
  // Flushes what was written to the disk.
  Status<IoFailure> FlushToDisk() const;
  // Closes the file and says whether the system kept all that was written.
  Status<IoFailure> Close();

 private:
  SystemFile(std::intptr_t handle, std::filesystem::path reportAs)
      : handle_(handle), reportAs_(std::move(reportAs)) {}

  std::intptr_t handle_;            // a descriptor here; a handle on other systems
  std::filesystem::path reportAs_;  // the path that failures name
};

// What path names, following symbolic links; NotFound where nothing is there.
struct PathInfo {
  FileKind kind;
  unsigned mode;  // permission bits
};
Result<PathInfo, IoFailure> InspectPath(const std::filesystem::path& path,
                                        const std::filesystem::path& reportAs);

// The identity of the file at path, following links; nullopt where nothing is there, and for a
// named pipe, which opening to ask would connect to its server.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether this process may write the file at path, by its permissions.
bool MayWrite(const std::filesystem::path& path);

// The permission bits that a new file gets by default.
unsigned DefaultFileMode();

// Puts the file at from, a temporary file that CreateTemporary made, in the place of the one at
// to, in one step. An existing file at to is
// replaced as the system replaces a file: the new one keeps what the system keeps with the old
// (on Windows its attributes, creation time, access list and streams).
Status<IoFailure> ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              const std::filesystem::path& reportAs);

// Removes a temporary file that CreateTemporary made, quietly, also one made read-only.
void RemoveFile(const std::filesystem::path& path);

std::filesystem::path ExecutableDirectory();

// The user's folder of that kind that UserFolder (common/io.h) puts the program's folder in:
// $XDG_CONFIG_HOME, ~/.cache, %APPDATA% and the like; empty where none can be found.
std::filesystem::path UserFolderBase(UserFolderKind kind);
// See common/io.h.
Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder);

// The system's own text for an error code of IoFailure::systemError.
std::string SystemErrorText(int systemError);

#ifdef _WIN32
// path as the system's calls take it: as given where its full path is shorter than MAX_PATH
// characters; else absolute, in the "\\?\" form that lifts the limit. Device and pipe names
// ("\\.\pipe\x") and a path in the "\\?\" form already stay as they are.
std::wstring SystemPath(const std::filesystem::path& path);
#endif

}  // namespace quindle::platform
