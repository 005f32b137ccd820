// The file helpers' system calls on Windows. Paths reach the system as UTF-16 (path::c_str() is
// wide there); handles are kept in SystemFile's integer, INVALID_HANDLE_VALUE being -1.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pending_removals.h"
#include "common/platform.h"

// Included last: its macros take names that other headers use.
#include <windows.h>
// Access lists, and the user's known folders; after <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>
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
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return IoError::NotFound;
    case ERROR_INVALID_NAME:  // "a|b.bin", "*.bin", "a<b>.bin"
      return IoError::InvalidName;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return IoError::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:  // the replaced file is open without sharing deletion
    case ERROR_PIPE_BUSY:                  // every instance of a named pipe serves a program
      return IoError::InUse;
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

// Shared in every way, so that another program may read, write or replace a file while it is
// open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path as the system gives it back in full: absolute, with backslashes, "." and ".." gone.
std::wstring FullPath(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return given;  // the calls that take it say what is wrong with it
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view start) {
  return text.size() >= start.size() &&
         ::CompareStringOrdinal(text.data(), static_cast<int>(start.size()), start.data(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// Names of the system's own namespaces, which the system takes as they are.
bool IsDeviceOrExtendedForm(std::wstring_view path) {
  return path.starts_with(LR"(\\?\)") || path.starts_with(LR"(\\.\)");
}

// Whether a full path is too long for the system's calls in any form but "\\?\".
bool NeedsExtendedForm(std::wstring_view full) {
  return full.size() >= MAX_PATH && !IsDeviceOrExtendedForm(full);
}

std::wstring ExtendedForm(std::wstring_view full) {
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + std::wstring(full.substr(2));
  return LR"(\\?\)" + std::wstring(full);
}

// The full form of path, for the calls that need an absolute path (Wine's ReplaceFileW takes no
// other), in the "\\?\" form where it is long: the program builds such paths itself, adding a
// temporary name of about 30 characters to the output's folder.
std::wstring FullSystemPath(const std::filesystem::path& path) {
  const std::wstring full = FullPath(path);
  return NeedsExtendedForm(full) ? ExtendedForm(full) : full;
}

// A named pipe (\\.\pipe\x): opening one, even only to ask what it is, connects to its server,
// which then serves that opening instead of the one that was meant.
bool IsPipeName(const std::filesystem::path& path) {
  const std::wstring full = FullPath(path);
  return StartsWithNoCase(full, LR"(\\.\pipe\)") || StartsWithNoCase(full, LR"(\\?\pipe\)");
}

// Whether path's last name is one that Windows keeps for a device in every folder: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9, in any letter case, also with an extension ("nul.txt") or
// blanks after it. Opening such a name opens the device, which may wait for ever (AUX) or take
// every byte without a word (NUL). A path in the "\\.\" or "\\?\" form names what it names:
// "\\.\NUL" is the device, asked for by its own name.
bool IsReservedDeviceName(const std::filesystem::path& path) {
  if (IsDeviceOrExtendedForm(path.native())) return false;
  std::wstring_view name = path.native();
  if (const auto slash = name.find_last_of(L"\\/:"); slash != std::wstring_view::npos) {
    name.remove_prefix(slash + 1);
  }
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  const auto is = [&](std::wstring_view reserved) {
    return name.size() == reserved.size() && StartsWithNoCase(name, reserved);
  };
  if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL")) return true;
  return name.size() == 4 && (StartsWithNoCase(name, L"COM") || StartsWithNoCase(name, L"LPT")) &&
         name[3] >= L'1' && name[3] <= L'9';
}

IoFailure ReservedNameFailure(IoOperation operation, const std::filesystem::path& reportAs) {
  return IoFailure{operation, IoError::ReservedName, reportAs, ERROR_INVALID_NAME};
}

Result<FileKind, IoFailure> KindOf(HANDLE handle, const std::filesystem::path& reportAs) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      // The basic information alone where the whole is refused: Wine refuses it for a standard
      // input that a Unix shell redirected from a file.
      BY_HANDLE_FILE_INFORMATION info{};
      if (::GetFileInformationByHandle(handle, &info)) {
        return IsDirectoryAttribute(info.dwFileAttributes) ? FileKind::Directory
                                                           : FileKind::Regular;
      }
      const DWORD error = ::GetLastError();
      FILE_BASIC_INFO basic{};
      if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return FailureFromCode(IoOperation::Open, reportAs, error);
      }
      return IsDirectoryAttribute(basic.FileAttributes) ? FileKind::Directory : FileKind::Regular;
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

// A file's identity by its 128-bit identifier where the file system gives one, which every
// handle of a file on a disk answers, the one that Wine gives a standard input that a Unix shell
// redirected from a file included (with no volume); else by its volume and 64-bit index. Both
// files of a comparison are on one file system, and so are told the same way.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    static_assert(sizeof id.FileId.Identifier == sizeof low + sizeof high);
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    return FileIdentity{id.VolumeSerialNumber, low, high, id.VolumeSerialNumber != 0};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// A duplicate of one of the process's standard handles, so that closing it leaves the process's
// own open; INVALID_HANDLE_VALUE where the process has none, which the first call then reports.
HANDLE DuplicateStandardHandle(DWORD which) {
  HANDLE duplicate = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, ::GetStdHandle(which), process, &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return duplicate;
}

// Takes away the hidden attribute that a temporary file is made with, before it takes an output's
// place; a replaced file's own attributes are given to it after this.
void Unhide(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_HIDDEN) == 0) return;
  const DWORD shown = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(path.c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown);
}

// The attributes that a file's owner or another program gave it (attrib +h +s), which its new
// content keeps. The archive attribute is set whatever the old file had: the content is new
// since any backup.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the replacement the replaced file's attributes and creation time before it takes the
// old file's place. ReplaceFileW carries them itself on Windows; this way the new file has them
// also where a replace carries less (Wine's keeps neither).
void CarryOverAttributes(const std::wstring& replaced, const std::wstring& replacement) {
  WIN32_FILE_ATTRIBUTE_DATA old{};
  if (!::GetFileAttributesExW(replaced.c_str(), GetFileExInfoStandard, &old)) return;
  const HANDLE handle = ::CreateFileW(replacement.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  FILE_BASIC_INFO info{};  // times of zero stay as they are
  info.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
  info.CreationTime.HighPart = static_cast<LONG>(old.ftCreationTime.dwHighDateTime);
  info.FileAttributes = (old.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
  ::CloseHandle(handle);
}

// The access list of the file at path as text, to tell two apart; nullopt where the file
// system keeps none.
std::optional<std::wstring> AccessListText(const std::wstring& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t* text = nullptr;
  std::optional<std::wstring> access;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    access = text;
  }
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return access;
}

// Whether the file at path has data streams besides its content.
bool HasAlternateStreams(const std::wstring& path) {
  WIN32_FIND_STREAM_DATA stream{};
  const HANDLE streams = ::FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &stream, 0);
  if (streams == INVALID_HANDLE_VALUE) return false;
  bool alternate = false;
  do {
    alternate = std::wstring_view(stream.cStreamName) != L"::$DATA";
  } while (!alternate && ::FindNextStreamW(streams, &stream));
  ::FindClose(streams);
  return alternate;
}

// Replaces the file at replaced by the one at replacement (full paths), or gives the system's
// code. A rename over the old file is one step, after which the name leads to the new file
// whole; it keeps the new file's access list and streams, though. Where the old file's differ
// from what a new file in its folder gets, ReplaceFileW keeps them instead, which Windows does
// by merging them into the new file and then renaming it in one step (Wine's renames the old
// file away first).
DWORD ReplaceOnce(const std::wstring& replacement, const std::wstring& replaced) {
  const bool exists = ::GetFileAttributesW(replaced.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists) CarryOverAttributes(replaced, replacement);
  if (exists &&
      (AccessListText(replaced) != AccessListText(replacement) || HasAlternateStreams(replaced))) {
    return ::ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)
               ? ERROR_SUCCESS
               : ::GetLastError();
  }
  return ::MoveFileExW(replacement.c_str(), replaced.c_str(), MOVEFILE_REPLACE_EXISTING)
             ? ERROR_SUCCESS
             : ::GetLastError();
}

// The temporary files being written, which the console's interrupts remove. The lock keeps the
// handler, which the system runs on a thread of its own, from removing a file while it is being
// put in place, and the file's name from being kept or dropped while the handler removes files.
constinit PendingRemovals<wchar_t> pendingRemovals;
SRWLOCK pendingRemovalsLock = SRWLOCK_INIT;

class PendingRemovalsHeld {
 public:
  PendingRemovalsHeld() { ::AcquireSRWLockExclusive(&pendingRemovalsLock); }
  ~PendingRemovalsHeld() { ::ReleaseSRWLockExclusive(&pendingRemovalsLock); }
  PendingRemovalsHeld(const PendingRemovalsHeld&) = delete;
  PendingRemovalsHeld& operator=(const PendingRemovalsHeld&) = delete;
};

// Removes a file that may be read-only, which DeleteFileW refuses. A file that this program
// still holds open (sharing its deletion) goes when its handle closes, at the program's end.
void RemoveAnyFile(const wchar_t* path) {
  ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path);
}

// Ends the program as the console's interrupts end a program on Windows, with the status that
// says so, once the temporary files are removed. (Wine's own handling ends it with 0, which
// would report the interrupted run as a success.) The program ends at once, as an interrupt
// ends it: the interrupted thread may hold locks that an orderly end would wait for.
BOOL WINAPI RemoveTemporariesOnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Kept to the end: a file being put in place is put there first, and none is made after.
  ::AcquireSRWLockExclusive(&pendingRemovalsLock);
  pendingRemovals.RemoveAll(RemoveAnyFile);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

void InstallInterruptHandler() {
  static std::atomic<bool> installed{false};
  if (!installed.exchange(true)) ::SetConsoleCtrlHandler(RemoveTemporariesOnInterrupt, TRUE);
}

}  // namespace

Result<SystemFile, IoFailure> SystemFile::Open(const std::filesystem::path& path, OpenMode mode,
                                               IoOperation operation,
                                               const std::filesystem::path& reportAs) {
  if (IsReservedDeviceName(path)) return ReservedNameFailure(operation, reportAs);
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
  const std::wstring systemPath = SystemPath(path);
  const HANDLE handle = ::CreateFileW(systemPath.c_str(), access, kShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A named pipe whose server has ended the last connection.
    if (error == ERROR_PIPE_NOT_CONNECTED) {
      const IoError code = mode == OpenMode::WriteExisting ? IoError::NoReader : IoError::NoWriter;
      return IoFailure{operation, code, reportAs, static_cast<int>(error)};
    }
    // Windows opens a folder only for a caller that asks for the rights to back it up, which
    // nothing here needs; the folder is told by its attribute instead.
    if (error == ERROR_ACCESS_DENIED &&
        IsDirectoryAttribute(::GetFileAttributesW(systemPath.c_str()))) {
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
    std::filesystem::path temporary = FullSystemPath(folder / name);
    // The permission bits that Windows has are the read-only attribute; this handle may write
    // even a file that it creates read-only. Hidden, since its name does not hide it.
    const DWORD attributes =
        FILE_ATTRIBUTE_HIDDEN | ((mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
    const PendingRemovalsHeld held;
    InstallInterruptHandler();
    const HANDLE handle =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return LastFailure(IoOperation::Write, reportAs);
    }
    pendingRemovals.Add(temporary.native());
    return std::pair{SystemFile(Integer(handle), reportAs), std::move(temporary)};
  }
}

SystemFile SystemFile::StandardInput() {
  return SystemFile(Integer(DuplicateStandardHandle(STD_INPUT_HANDLE)), kStandardInputName);
}

SystemFile SystemFile::StandardOutput() {
  return SystemFile(Integer(DuplicateStandardHandle(STD_OUTPUT_HANDLE)), kStandardOutputName);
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

std::optional<FileIdentity> SystemFile::Identity() const {
  return IdentityOfHandle(Handle(handle_));
}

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
    // The writing end of a pipe was closed, or a named pipe's server ended the connection
    // (DisconnectNamedPipe) once it had written all: the stream has ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
        error == ERROR_HANDLE_EOF) {
      return std::size_t{0};
    }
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
      // The pipe's reader went away, closing its end or ending the connection, while the bytes
      // were being written.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
          error == ERROR_PIPE_NOT_CONNECTED) {
        return IoFailure{IoOperation::Write, IoError::NoReader, reportAs_, static_cast<int>(error)};
      }
      return FailureFromCode(IoOperation::Write, reportAs_, error);
    }
    bytes = bytes.subspan(written);
  }
  return kOk;
}

// The file is not marked sparse: the file system fills what lies before offset with zeros.
Status<IoFailure> SystemFile::WriteAt(std::uint64_t offset,
                                      std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
    if (!::WriteFile(Handle(handle_), bytes.data(), piece, &written, &position)) {
      return LastFailure(IoOperation::Write, reportAs_);
    }
    bytes = bytes.subspan(written);
    offset += written;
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

Status<IoFailure> SystemFile::Lock(bool exclusive, bool wait) const {
  OVERLAPPED whole{};
  // A lock that is refused at once fails with ERROR_LOCK_VIOLATION, which is IoError::InUse.
  const DWORD flags =
      (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!::LockFileEx(Handle(handle_), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    return LastFailure(IoOperation::Write, reportAs_);
  }
  return kOk;
}

Status<IoFailure> SystemFile::Unlock() const {
  OVERLAPPED whole{};
  if (!::UnlockFileEx(Handle(handle_), 0, MAXDWORD, MAXDWORD, &whole)) {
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
  // Written into as it stands, like a FIFO; never opened to ask.
  if (IsPipeName(path)) return PathInfo{FileKind::Fifo, 0666};
  if (IsReservedDeviceName(path)) return ReservedNameFailure(IoOperation::Write, reportAs);
  const std::wstring systemPath = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
  // A device asked for by its own name ("\\.\NUL") may have no attributes to give.
  const bool device = systemPath.starts_with(LR"(\\.\)");
  if (attributes == INVALID_FILE_ATTRIBUTES && !device) {
    return LastFailure(IoOperation::Write, reportAs);
  }
  // Read-only is the file's attribute; other users' rights are the folder's and the file's
  // access lists, which the system applies when the file is opened.
  const unsigned mode =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444
                                                                                           : 0666;
  if (IsDirectoryAttribute(attributes)) return PathInfo{FileKind::Directory, mode};
  // A device (\\.\NUL, COM1) is no file on a disk; opening it without rights tells which it is.
  const HANDLE handle =
      ::CreateFileW(systemPath.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (device) return LastFailure(IoOperation::Write, reportAs);
    return PathInfo{FileKind::Regular, mode};
  }
  auto kind = KindOf(handle, reportAs);
  ::CloseHandle(handle);
  if (!kind) return kind.error();
  return PathInfo{kind.value(), mode};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  if (IsPipeName(path) || IsReservedDeviceName(path)) return std::nullopt;
  const HANDLE handle =
      ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  auto identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}

bool MayWrite(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

unsigned DefaultFileMode() { return 0666; }

namespace {

// The code that says why a replace was refused as access denied: a file that another program
// holds open gives that code as well as one that this user may not replace, whether the holder
// shares its deletion or not, since Windows replaces no file that is open. Only opening it for
// deletion, sharing nothing, tells the two apart: that fails with a sharing violation where any
// program has it open.
DWORD WhyReplaceWasDenied(const std::wstring& replaced) {
  const HANDLE handle =
      ::CreateFileW(replaced.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(handle);
  return ERROR_ACCESS_DENIED;
}

// A function of a library of the system that is loaded only where it is called.
template <typename Function>
Function LoadedFunction(HMODULE library, const char* name) {
  return library == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

// The folder that the system knows by that role. The shell's libraries that tell it are loaded
// here alone: linked to the program, they would be loaded at each of its starts, which they make
// a third slower (cutseq.exe under Wine), for a folder that is seldom asked for.
std::filesystem::path KnownFolder(REFKNOWNFOLDERID role) {
  const HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const HMODULE com = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const auto knownFolderPath =
      LoadedFunction<HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*)>(
          shell, "SHGetKnownFolderPath");
  const auto freeTaskMemory = LoadedFunction<void(WINAPI*)(LPVOID)>(com, "CoTaskMemFree");
  std::filesystem::path folder;
  if (knownFolderPath != nullptr && freeTaskMemory != nullptr) {
    wchar_t* known = nullptr;
    if (knownFolderPath(role, 0, nullptr, &known) == S_OK) folder = known;
    freeTaskMemory(known);
  }
  if (com != nullptr) ::FreeLibrary(com);
  if (shell != nullptr) ::FreeLibrary(shell);
  return folder;
}

}  // namespace

Status<IoFailure> ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              const std::filesystem::path& reportAs) {
  // The new file's bytes are on the disk before this (FlushToDisk): whichever file the name
  // then leads to is whole. The replace itself is recorded by the file system's journal.
  const std::wstring replacement = FullSystemPath(from);
  const std::wstring replaced = FullSystemPath(to);
  Unhide(replacement);
  for (int attempt = 1;; ++attempt) {
    DWORD error = ERROR_SUCCESS;
    {
      const PendingRemovalsHeld held;
      error = ReplaceOnce(replacement, replaced);
      if (error == ERROR_SUCCESS) {
        pendingRemovals.Forget(from.native());
        return kOk;
      }
    }
    // Another program has the file open, or removed it in between: tried again.
    const bool tryAgain = ErrorFromCode(error) == IoError::InUse || error == ERROR_ACCESS_DENIED ||
                          error == ERROR_FILE_NOT_FOUND;
    if (!tryAgain || attempt == kReplaceAttempts) {
      return FailureFromCode(IoOperation::Write, reportAs,
                             error == ERROR_ACCESS_DENIED ? WhyReplaceWasDenied(replaced) : error);
    }
    ::Sleep(kReplaceRetryMilliseconds);
  }
}

void RemoveFile(const std::filesystem::path& path) {
  const PendingRemovalsHeld held;
  RemoveAnyFile(SystemPath(path).c_str());
  pendingRemovals.Forget(path.native());
}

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
  return KnownFolder(settings ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData);
}

Status<IoFailure> CheckWriteAccess(const std::filesystem::path& path, bool folder) {
  // A folder's rights are its access list, which the system applies when a file is made in it;
  // a file's own refusal is its read-only attribute.
  const DWORD attributes =
      folder ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(SystemPath(path).c_str());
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

std::wstring SystemPath(const std::filesystem::path& path) {
  // The limit is the full path's, whatever the form given.
  const std::wstring full = FullPath(path);
  return NeedsExtendedForm(full) ? ExtendedForm(full) : path.native();
}

}  // namespace quindle::platform
