#include "settings/store/file_registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStoreFolder = "quindle";
constexpr std::string_view kStoreFile = "registry.reg";
constexpr std::string_view kLockSuffix = ".lock";

bool IsAccessError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

IoFailure WriteFailure(const fs::path& path, int error) {
  return IoFailure{IoOperation::Write,
                   IsAccessError(error) ? IoError::AccessDenied : IoError::Failed, path, error};
}

LONG CodeOf(const StoreFailure& failure) {
  if (std::holds_alternative<ExportTextFailure>(failure.cause)) return ERROR_BADDB;
  return std::get<IoFailure>(failure.cause).code == IoError::AccessDenied
             ? ERROR_ACCESS_DENIED
             : ERROR_REGISTRY_IO_FAILED;
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The folder itself, or the nearest folder above it that exists: where the first change would
// have to create the store's folder.
fs::path NearestExistingFolder(fs::path folder) {
  std::error_code ignored;
  while (!fs::exists(folder, ignored) && folder.has_parent_path() &&
         folder.parent_path() != folder) {
    folder = folder.parent_path();
  }
  return folder;
}

// Holds an exclusive advisory lock on the store's lock file while it lives. The lock file is
// left in place afterwards: removing it would let two writers lock two different files.
class StoreLock {
 public:
  static Result<StoreLock, IoFailure> Take(const fs::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return WriteFailure(lockFile, errno);
    StoreLock lock(fd);
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return WriteFailure(lockFile, errno);
    }
    return lock;
  }
  StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  StoreLock& operator=(StoreLock&&) = delete;
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }

 private:
  explicit StoreLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace

std::string DescribeStoreFailure(const StoreFailure& failure) {
  if (const auto* parse = std::get_if<ExportTextFailure>(&failure.cause)) {
    return PathText(failure.store) + " " + DescribeExportTextFailure(*parse);
  }
  return DescribeIoFailure(std::get<IoFailure>(failure.cause));
}

FileRegistry::FileRegistry(fs::path store)
    : store_(std::move(store)), lockFile_(store_.string() + std::string(kLockSuffix)) {}

fs::path FileRegistry::DefaultStorePath() {
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
      xdg != nullptr && fs::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* user = ::getpwuid(::getuid());
      home = user != nullptr ? user->pw_dir : "";
    }
    config = fs::path(home) / ".config";
  }
  return config / kStoreFolder / kStoreFile;
}

Result<const RegistryContent*, StoreFailure> FileRegistry::Content() {
  auto loaded = Load();
  if (!loaded) return loaded.error();
  return loaded.value();
}

Result<RegistryContent*, StoreFailure> FileRegistry::Load() {
  Bytes bytes;
  if (auto file = DiskFile::Open(store_); file) {
    auto read = ReadWholeFile(*file.value());
    if (!read) return StoreFailure{store_, read.error()};
    bytes = std::move(read.value());
  } else if (file.error().code != IoError::NotFound) {
    return StoreFailure{store_, file.error()};
  }
  if (cachedContent_ && bytes == cachedBytes_) return &*cachedContent_;

  cachedContent_.reset();
  auto parsed =
      ParseExportText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) return StoreFailure{store_, parsed.error()};
  cachedBytes_ = std::move(bytes);
  cachedContent_ = std::move(parsed.value());
  return &*cachedContent_;
}

LONG FileRegistry::Fail(StoreFailure failure) {
  const LONG code = CodeOf(failure);
  lastFailure_ = std::move(failure);
  return code;
}

Result<const RegistryContent*, LONG> FileRegistry::CurrentContent() {
  auto loaded = Load();
  if (!loaded) return Fail(loaded.error());
  lastFailure_.reset();
  return loaded.value();
}

std::optional<IoFailure> FileRegistry::WriteRefusal() const {
  // Checked for the effective user, as the writes themselves will be.
  if (::faccessat(AT_FDCWD, store_.c_str(), W_OK, AT_EACCESS) != 0 && IsAccessError(errno)) {
    return WriteFailure(store_, errno);
  }
  const fs::path folder = NearestExistingFolder(FolderOf(store_));
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && IsAccessError(errno)) {
    return WriteFailure(folder, errno);
  }
  return std::nullopt;
}

LONG FileRegistry::CheckWritable() {
  if (auto refusal = WriteRefusal()) return Fail(StoreFailure{store_, *refusal});
  lastFailure_.reset();
  return ERROR_SUCCESS;
}

LONG FileRegistry::ApplyChange(const Change& change) {
  if (const LONG writable = CheckWritable(); writable != ERROR_SUCCESS) return writable;
  const fs::path folder = FolderOf(store_);
  std::error_code madeFolder;
  fs::create_directories(folder, madeFolder);
  if (madeFolder) return Fail(StoreFailure{store_, WriteFailure(folder, madeFolder.value())});

  auto lock = StoreLock::Take(lockFile_);
  if (!lock) return Fail(StoreFailure{store_, lock.error()});
  auto loaded = Load();
  if (!loaded) return Fail(loaded.error());
  lastFailure_.reset();

  bool changed = false;
  const LONG status = change(*loaded.value(), changed);
  if (status != ERROR_SUCCESS || !changed) return status;

  const std::string text = WriteExportText(*loaded.value());
  Bytes bytes(text.begin(), text.end());
  if (auto written = WriteFileAtomically(store_, bytes); !written) {
    cachedContent_.reset();  // it holds the change that did not reach the file
    return Fail(StoreFailure{store_, written.error()});
  }
  cachedBytes_ = std::move(bytes);
  return ERROR_SUCCESS;
}

}  // namespace quindle
