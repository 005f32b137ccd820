// The file helpers' system calls on Windows. Paths reach the system as UTF-16 (path::c_str() is
// wide there); handles are kept in SystemFile's integer, INVALID_HANDLE_VALUE being -1.

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "common/platform.h"

// Included last: its macros take names that other headers use.
#include <windows.h>
// The user's known folders; after <windows.h>, which it needs.
#include <shlobj.h>
// The system's ReplaceFile is not used here; platform.h's function of that name is defined below.
#undef ReplaceFile

namespace quindle::platform {
namespace {

// How long a replace waits for another program to close the file it replaces: Windows refuses
// to replace a file that is open without sharing its deletion, as readers of other programs
// may hold it.
constexpr int kReplaceAttempts = 200;
constexpr DWORD kReplaceRetryMilliseconds = 10;

IoError ErrorFromCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return IoError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return IoError::AccessDenied;
    case ERROR_DIRECTORY:
      return IoError::IsDirectory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return IoError::NoSpace;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return IoError::NoMemory;
    default:
      return IoError::Failed;
  }
}

IoFailure FailureFromCode(IoOperation operation, const std::filesystem::path& path, DWORD error) {
  return IoFailure{operation, ErrorFromCode(error), path, static_cast<int>(error)};
}

IoFailure LastFailure(IoOperation operation, const std::filesystem::path& path) {
  return FailureFromCode(operation, path, ::GetLastError());
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Integer(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
const std::intptr_t kNoHandle = -1;

bool IsDirectoryAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<FileKind, IoFailure> KindOf(HANDLE handle, const std::filesystem::path& reportAs) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info)) {
        return LastFailure(IoOperation::Open, reportAs);
      }
      return IsDirectoryAttribute(info.dwFileAttributes) ? FileKind::Directory : FileKind::Regular;
    }
    case FILE_TYPE_PIPE:
      return FileKind::Fifo;
    case FILE_TYPE_CHAR:
      return FileKind::CharacterDevice;
    default:
      if (::GetLastError() != NO_ERROR) return LastFailure(IoOperation::Open, reportAs);
      return FileKind::Other;
  }
}

// Reads and writes go in pieces that a DWORD count can give.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

}  // namespace

Result<SystemFile, IoFailure> SystemFile::Open(const std::filesystem::path& path, OpenMode mode,
                                               IoOperation operation,
                                               const std::filesystem::path& reportAs) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::Read:
      break;
    case OpenMode::ReadOrCreate:
      disposition = OPEN_ALWAYS;
      break;
    case OpenMode::WriteExisting:
      access = GENERIC_WRITE;
      break;
  }
  // Shared in every way, so that another program may read, write or replace the file while it
  // is open here. FILE_FLAG_BACKUP_SEMANTICS opens a folder too, which Kind() then names.
  const HANDLE handle = ::CreateFileW(
      path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A named pipe that no program serves.
    if (error == ERROR_PIPE_BUSY || error == ERROR_PIPE_NOT_CONNECTED) {
      return IoFailure{operation, IoError::NoReader, reportAs, static_cast<int>(error)};
    }
    if (error == ERROR_ACCESS_DENIED && IsDirectoryAttribute(::GetFileAttributesW(path.c_str()))) {
      return IoFailure{operation, IoError::IsDirectory, reportAs, static_cast<int>(error)};
    }
    return FailureFromCode(operation, reportAs, error);
  }
  return SystemFile(Integer(handle), reportAs);
}

Result<std::pair<SystemFile, std::filesystem::path>, IoFailure> SystemFile::CreateTemporary(
    const std::filesystem::path& folder, unsigned mode, const std::filesystem::path& reportAs) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const std::wstring name = L".quindle-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount64()) + L"-" +
                              std::to_wstring(counter++);
    std::filesystem::path temporary = folder / name;
    // The permission bits that Windows has are the read-only attribute; this handle may write
    // even a file that it creates read-only.
    const DWORD attributes = (mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE handle =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return LastFailure(IoOperation::Write, reportAs);
    }
    return std::pair{SystemFile(Integer(handle), reportAs), std::move(temporary)};
  }
}

SystemFile SystemFile::StandardOutput() {
  // A duplicate, so that closing it leaves the process's standard output open.
  HANDLE duplicate = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_OUTPUT_HANDLE), process, &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    duplicate = INVALID_HANDLE_VALUE;
  }
  return SystemFile(Integer(duplicate), "standard output");
}

SystemFile::SystemFile(SystemFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), reportAs_(std::move(other.reportAs_)) {}

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) ::CloseHandle(Handle(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    reportAs_ = std::move(other.reportAs_);
  }
  return *this;
}

SystemFile::~SystemFile() {
  if (handle_ != kNoHandle) ::CloseHandle(Handle(handle_));
}

Result<FileKind, IoFailure> SystemFile::Kind() const { return KindOf(Handle(handle_), reportAs_); }

Result<std::uint64_t, IoFailure> SystemFile::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(handle_), &size)) return LastFailure(IoOperation::Read, reportAs_);
  return size.QuadPart < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::size_t, IoFailure> SystemFile::ReadAt(std::uint64_t offset,
                                                  std::span<std::uint8_t> out) const {
  // No file reaches past the largest offset; the system refuses reads that would.
  constexpr std::uint64_t kLargestOffset = std::numeric_limits<std::int64_t>::max();
  if (offset >= kLargestOffset) return std::size_t{0};
  out = out.first(
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), kLargestOffset - offset)));
  std::size_t total = 0;
  while (total < out.size()) {
    const std::uint64_t at = offset + total;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto piece = static_cast<DWORD>(std::min(out.size() - total, kLargestPiece));
    DWORD got = 0;
    if (!::ReadFile(Handle(handle_), out.data() + total, piece, &got, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastFailure(IoOperation::Read, reportAs_);
    }
    if (got == 0) break;  // end of file
    total += got;
  }
  return total;
}

Result<std::size_t, IoFailure> SystemFile::ReadNext(std::span<std::uint8_t> out) const {
  DWORD got = 0;
  const auto piece = static_cast<DWORD>(std::min(out.size(), kLargestPiece));
  if (!::ReadFile(Handle(handle_), out.data(), piece, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writing end of a pipe was closed: the stream has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t{0};
    return FailureFromCode(IoOperation::Read, reportAs_, error);
  }
  return static_cast<std::size_t>(got);
}

Status<IoFailure> SystemFile::WriteAll(std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
    if (!::WriteFile(Handle(handle_), bytes.data(), piece, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      // The pipe's reader went away while the bytes were being written.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
        return IoFailure{IoOperation::Write, IoError::NoReader, reportAs_, static_cast<int>(error)};
      }
      return FailureFromCode(IoOperation::Write, reportAs_, error);
    }
    bytes = bytes.subspan(written);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Truncate(std::uint64_t length) const {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &end, sizeof end)) {
    return LastFailure(IoOperation::Write, reportAs_);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Lock(bool exclusive) const {
  OVERLAPPED whole{};
  const DWORD flags = exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!::LockFileEx(Handle(handle_), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    return LastFailure(IoOperation::Write, reportAs_);
  }
  return kOk;
}

Status<IoFailure> SystemFile::FlushToDisk() const {
  if (!::FlushFileBuffers(Handle(handle_))) return LastFailure(IoOperation::Write, reportAs_);
  return kOk;
}

Status<IoFailure> SystemFile::Close() {
  const HANDLE handle = Handle(std::exchange(handle_, kNoHandle));
  if (handle != Handle(kNoHandle) && !::CloseHandle(handle)) {
    return LastFailure(IoOperation::Write, reportAs_);
  }
  return kOk;
}

Result<PathInfo, IoFailure> InspectPath(const std::filesystem::path& path,
                                        const std::filesystem::path& reportAs) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastFailure(IoOperation::Write, reportAs);
  // Read-only is the file's attribute; other users' rights are the folder's and the file's
  // access lists, which the system applies when the file is opened.
  const unsigned mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  if (IsDirectoryAttribute(attributes)) return PathInfo{FileKind::Directory, mode};
  // A device or pipe name (\\.\pipe\x, NUL) is no file on a disk; opening tells which it is.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return PathInfo{FileKind::Regular, mode};
  auto kind = KindOf(handle, reportAs);
  ::CloseHandle(handle);
  if (!kind) return kind.error();
  return PathInfo{kind.value(), mode};
}

bool MayWrite(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

unsigned DefaultFileMode() { return 0666; }

Status<IoFailure> ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              const std::filesystem::path& reportAs) {
  // Write-through: the call returns once the move is on the disk.
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return kOk;
    }
    const DWORD error = ::GetLastError();
    const bool heldOpen = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!heldOpen || attempt == kReplaceAttempts)
      return FailureFromCode(IoOperation::Write, reportAs, error);
    ::Sleep(kReplaceRetryMilliseconds);
  }
}

void RemoveFile(const std::filesystem::path& path) { ::DeleteFileW(path.c_str()); }

std::filesystem::path ExecutableDirectory() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      std::error_code error;
      return std::filesystem::current_path(error);
    }
    if (length < name.size()) {
      return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::filesystem::path UserFolderBase(UserFolderKind kind) {
  // Settings roam with the user; the cache stays on this machine.
  const bool settings = kind == UserFolderKind::Settings;
  const wchar_t* variable = settings ? L"APPDATA" : L"LOCALAPPDATA";
  // The variable where it is set to an absolute path, as a user or a test may point it
  // elsewhere; else the folder that the system knows.
  if (const DWORD length = ::GetEnvironmentVariableW(variable, nullptr, 0); length > 0) {
    std::wstring value(length, L'\0');
    value.resize(::GetEnvironmentVariableW(variable, value.data(), length));
    if (std::filesystem::path(value).is_absolute()) return value;
  }
  wchar_t* known = nullptr;
  std::filesystem::path folder;
  if (::SHGetKnownFolderPath(settings ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData, 0, nullptr,
                             &known) == S_OK) {
    folder = known;
  }
  ::CoTaskMemFree(known);
  return folder;
}

Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder) {
  // A folder's rights are its access list, which the system applies when a file is made in it;
  // a file's own refusal is its read-only attribute.
  const DWORD attributes = folder ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return IoFailure{IoOperation::Write, IoError::AccessDenied, path, ERROR_ACCESS_DENIED};
  }
  return kOk;
}

std::string SystemErrorText(int systemError) {
  wchar_t* message = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(&message), 0,
      nullptr);
  if (length == 0 || message == nullptr) return "system error " + std::to_string(systemError);
  std::wstring wide(message, length);
  ::LocalFree(message);
  // The system's texts end in a full stop and a line break, which the failure's line has not.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' ||
                           wide.back() == L' ')) {
    wide.pop_back();
  }
  const std::u8string utf8 = std::filesystem::path(wide).u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace quindle::platform
