#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "common/io.h"
#include "settings/store/export_text.h"
#include "settings/store/registry_operations.h"

namespace quindle {

// Why the store could not be read or changed: its file, or its folder, cannot be read or
// written, or the file cannot be parsed.
struct StoreFailure {
  std::filesystem::path store;
  std::variant<IoFailure, ExportTextFailure> cause;
};

// "/home/ana/.config/quindle/registry.reg line 7: ..." or "cannot write ...: access denied".
std::string DescribeStoreFailure(const StoreFailure& failure);

// A registry kept in one store file (see export_text.h), shared with every other program that
// uses the same file.
//
// Every operation reads the file again, so it sees what another program or a hand edit wrote
// since. Every change is on disk before its call returns: it is made under an advisory lock on
// a lock file beside the store (the store's name and ".lock"), so that writers in other
// processes wait for one another and none loses another's change, and the new file replaces
// the old one by a rename, so that a crash leaves the one or the other, never a mix. A store
// that cannot be parsed is never written: reads give ERROR_BADDB, and so do changes. A missing
// store file is an empty registry; the file, and its folder, are made by the first change.
class FileRegistry final : public RegistryOperations {
 public:
  explicit FileRegistry(std::filesystem::path store);

  // registry.reg in the user's settings folder (UserFolder): $XDG_CONFIG_HOME/quindle/registry.reg,
  // or ~/.config/quindle/registry.reg where XDG_CONFIG_HOME is unset, empty or not an absolute
  // path; %APPDATA%\quindle\registry.reg on Windows.
  static std::filesystem::path DefaultStorePath();

  // The store's content as it is now, valid until the next operation; or why it cannot be read.
  Result<const RegistryContent*, StoreFailure> Content();

  // Why the latest operation that failed on the store itself failed; nullopt after one that
  // could read or change the store.
  const std::optional<StoreFailure>& lastFailure() const { return lastFailure_; }

 protected:
  Result<const RegistryContent*, LONG> CurrentContent() override;
  LONG CheckWritable() override;
  LONG ApplyChange(const Change& change) override;

 private:
  // Reads the store, sharing the writers' lock unless this object holds it already (writing).
  Result<RegistryContent*, StoreFailure> Load(bool writing = false);
  std::optional<IoFailure> WriteRefusal() const;
  LONG Fail(StoreFailure failure);

  std::filesystem::path store_;
  std::filesystem::path lockFile_;
  std::optional<StoreFailure> lastFailure_;
  // The store file's bytes as last read or written, and what they parse into. Comparing the
  // bytes that an operation reads with these is exact, unlike comparing the file's size and
  // times, which stay the same over two quick edits of equal length; and it costs a fraction of
  // a parse, which is what keeps the many reads of the settings loader cheap.
  Bytes cachedBytes_;
  std::optional<RegistryContent> cachedContent_;
};

}  // namespace quindle
