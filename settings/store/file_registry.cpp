/*
 * Keeps a registry in one text file. Load reads the file's bytes, parses them only when they
 * differ from the cached ones, and hands out a pointer into the cached content. Reading operations
 * come in through CurrentContent; changing ones go through ApplyChange, which checks, makes the
 * folder, locks, loads, changes and writes in that order. Whenever cachedContent_ is set,
 * cachedBytes_ must be the text it stands for, since Load compares the one to decide whether the
 * other still holds.
 */
#include "settings/store/file_registry.h"

#include <string_view>
#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStoreFile = "registry.reg";
constexpr std::string_view kLockSuffix = ".lock";

// I/O causes other than AccessDenied share one code here; the full cause stays in lastFailure_
// when the failure goes through Fail.
LONG CodeOf(const StoreFailure& failure) {
  if (std::holds_alternative<ExportTextFailure>(failure.cause)) return ERROR_BADDB;
  return std::get<IoFailure>(failure.cause).code == IoError::AccessDenied
             ? ERROR_ACCESS_DENIED
             : ERROR_REGISTRY_IO_FAILED;
}

// A bare "registry.reg" has no parent part, so its folder is the current one.
fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The folder itself, or the nearest folder above it that exists: where the first change would
// have to create the store's folder.
fs::path NearestExistingFolder(fs::path folder) {
  std::error_code ignored;
  // exists also gives false on an error, so the climb goes on past a folder that cannot be
  // examined. The last test ends it at the top, since the parent of "/" is "/" itself.
  while (!fs::exists(folder, ignored) && folder.has_parent_path() &&
         folder.parent_path() != folder) {
    folder = folder.parent_path();
  }
  return folder;
}

}  // namespace

std::string DescribeStoreFailure(const StoreFailure& failure) {
  // A parse failure carries only a line number, so the store's path is put before it.
  if (const auto* parse = std::get_if<ExportTextFailure>(&failure.cause)) {
    return PathText(failure.store) + " " + DescribeExportTextFailure(*parse);
  }
  return DescribeIoFailure(std::get<IoFailure>(failure.cause));
}

// lockFile_ is built from store_, not from the moved-from parameter, so store_ must stay declared
// first. += joins without a separator: "registry.reg" gives "registry.reg.lock".
FileRegistry::FileRegistry(fs::path store)
    : store_(std::move(store)), lockFile_(fs::path(store_) += kLockSuffix) {}

fs::path FileRegistry::DefaultStorePath() {
  return UserFolder(UserFolderKind::Settings) / kStoreFile;
}

// Unlike CurrentContent, this hands the failure to the caller and leaves lastFailure_ as it was.
Result<const RegistryContent*, StoreFailure> FileRegistry::Content() {
  auto loaded = Load();
  if (!loaded) return loaded.error();
  return loaded.value();
}

Result<RegistryContent*, StoreFailure> FileRegistry::Load(bool writing) {
  // A reader shares the writers' lock, so that no writer replaces the store while it is open
  // here: Windows refuses to replace a file that is open. Without a lock file no writer has
  // written yet, and the writer's replace waits a little for a reader that did not lock.
  const std::optional<FileLock> shared =
      writing ? std::nullopt : FileLock::TakeSharedIfThere(lockFile_);
  // Stays empty when the store is missing, and then parses into an empty registry like an empty
  // file.
  Bytes bytes;
  if (auto file = DiskFile::Open(store_); file) {
    auto read = ReadWholeFile(*file.value());
    if (!read) return StoreFailure{store_, read.error()};
    bytes = std::move(read.value());
  } else if (file.error().code != IoError::NotFound) {
    return StoreFailure{store_, file.error()};
  }
  if (cachedContent_ && bytes == cachedBytes_) return &*cachedContent_;

  // Dropped before parsing, so that after a failed parse no old content can match a later read.
  cachedContent_.reset();
  auto parsed =
      ParseExportText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) return StoreFailure{store_, parsed.error()};
  cachedBytes_ = std::move(bytes);
  cachedContent_ = std::move(parsed.value());
  return &*cachedContent_;
}

LONG FileRegistry::Fail(StoreFailure failure) {
  // The code is taken before the move empties failure.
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
  // The folder must be writable as well as the file, because the lock file is made there and the
  // new store replaces the old one by a rename.
  if (auto file = CheckWriteAccess(store_, false); !file) return file.error();
  if (auto folder = CheckWriteAccess(NearestExistingFolder(FolderOf(store_)), true); !folder) {
    return folder.error();
  }
  return std::nullopt;
}

LONG FileRegistry::CheckWritable() {
  if (auto refusal = WriteRefusal()) return Fail(StoreFailure{store_, *refusal});
  lastFailure_.reset();
  return ERROR_SUCCESS;
}

LONG FileRegistry::ApplyChange(const Change& change) {
  // Checked before anything is made on disk, so a refused change leaves no new folder or lock file
  // behind.
  if (const LONG writable = CheckWritable(); writable != ERROR_SUCCESS) return writable;
  const fs::path folder = FolderOf(store_);
  std::error_code madeFolder;
  fs::create_directories(folder, madeFolder);
  if (madeFolder) {
    // These three conditions reach the caller as ERROR_ACCESS_DENIED; others, such as a full disk,
    // as ERROR_REGISTRY_IO_FAILED.
    const bool refused = madeFolder == std::errc::permission_denied ||
                         madeFolder == std::errc::operation_not_permitted ||
                         madeFolder == std::errc::read_only_file_system;
    return Fail(StoreFailure{
        store_, IoFailure{IoOperation::Write, refused ? IoError::AccessDenied : IoError::Failed,
                          folder, madeFolder.value()}});
  }

  // Held until the function returns. Loading only after taking it makes the change start from the
  // latest writer's result instead of overwriting it.
  auto lock = FileLock::Take(lockFile_);
  if (!lock) return Fail(StoreFailure{store_, lock.error()});
  auto loaded = Load(true);
  if (!loaded) return Fail(loaded.error());
  lastFailure_.reset();

  bool changed = false;
  const LONG status = change(*loaded.value(), changed);
  // On either exit the cached content must still equal the file, which is why a change that fails
  // may not have altered anything.
  if (status != ERROR_SUCCESS || !changed) return status;

  const std::string text = WriteExportText(*loaded.value());
  Bytes bytes(text.begin(), text.end());
  // Until the write succeeds, cachedBytes_ is still the old text while cachedContent_ has the
  // change. Left so, the next Load would find equal bytes and serve data that was never saved.
  if (auto written = WriteFileAtomically(store_, bytes); !written) {
    cachedContent_.reset();  // it holds the change that did not reach the file
    return Fail(StoreFailure{store_, written.error()});
  }
  cachedBytes_ = std::move(bytes);
  return ERROR_SUCCESS;
}

}  // namespace quindle
