#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/cutscene_file.h"
#include "cutscene/table_diff.h"
#include "cutscene/table_edit.h"
#include "cutscene/table_save.h"

// The window's editing of the table it opened: the editor, the file that Save writes and what
// was last saved there, and the saving itself, through the same core as "cutseq build".
namespace quindle {

// A table not saved as a package because a package cannot hold it.
struct PackageNotSaved {
  std::filesystem::path path;
  PackageRefusal refusal;
};
// A table not saved as a package because it cannot be packed.
struct PackageNotPacked {
  std::filesystem::path path;
  PackingFailure failure;
};

// A file not saved because it could not be opened again as the kind it is saved as.
struct SavedFileUnreadable {
  std::filesystem::path path;
  ReopenFailure failure;
};

// Why a save wrote nothing: the table cannot be built, a package cannot hold or pack it, what
// would be written could not be opened again, or the file cannot be written (whole or not at
// all: the file is left as it was).
using SaveFailure =
    std::variant<BuildFailure, PackageNotSaved, PackageNotPacked, SavedFileUnreadable, IoFailure>;

// What tells that a file changed on disk: its length and the time it was last written.
struct FileStamp {
  std::uintmax_t length = 0;
  std::filesystem::file_time_type written;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path now; none where it is not there or cannot be looked at.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// One line that names the file: "cannot write /x/cutseq.bin: access denied", "cannot save
// /x/cutseq.pak as a package: it holds 30 cut-scenes, and cut-scene 31 is not Empty (actor
// count 2)".
std::string DescribeSaveFailure(const SaveFailure& failure);

// A save that wrote its file; where a package's scratch file could not be written after it,
// why (the package is saved all the same).
struct SaveOutcome {
  std::optional<IoFailure> scratchFileFailure;
};

class EditSession {
 public:
  // The editing of file, as the start-up opened and read it, with the stamp file.path had then.
  // Save writes file.path, as a package where that is one; for a package, scratchFile is the
  // scratch file that holds its table, which each save as a package writes too.
  static Result<EditSession, IoFailure> Start(const CutSceneFile& file,
                                              std::filesystem::path scratchFile,
                                              std::optional<FileStamp> opened);

  TableEditor& editor() { return editor_; }
  const TableEditor& editor() const { return editor_; }

  // The file that Save writes, and whether as a package.
  const std::filesystem::path& file() const { return file_; }
  bool savesPackage() const { return savesPackage_; }

  // Whether the table differs from what was last saved, or opened.
  bool HasUnsavedChanges() const { return !(editor_.state() == saved_); }

  // Whether the file that Save writes is no longer as it was opened or last saved here: another
  // program replaced or wrote it. A file that is gone loses nothing when it is written anew.
  bool FileChangedOnDisk() const {
    const std::optional<FileStamp> now = StampOf(file_);
    return now.has_value() && now != stamp_;
  }

  // Writes the table to path, as a package or a plain table; from then on Save writes there. A
  // package of the table as it was opened is the opened package's own bytes, so that undoing
  // every edit and saving gives the original file. What would be written is read again first as
  // the kind it is saved as; where it could not be opened so, nothing is written.
  Result<SaveOutcome, SaveFailure> SaveTo(const std::filesystem::path& path, bool asPackage);

  // What differs between the table last saved (or opened) and the table now, as "cutseq diff"
  // compares them.
  Result<std::vector<TableDifference>, std::variant<BuildFailure, IoFailure>> UnsavedChanges()
      const;

  // The table's bytes now.
  Result<SparseBytes, BuildFailure> TableBytes() const { return editor_.Built(); }

 private:
  EditSession(TableEditor editor, std::filesystem::path file, bool savesPackage,
              std::filesystem::path scratchFile, std::optional<Bytes> openedPackage,
              std::optional<FileStamp> stamp)
      : editor_(std::move(editor)),
        file_(std::move(file)),
        savesPackage_(savesPackage),
        scratchFile_(std::move(scratchFile)),
        openedPackage_(std::move(openedPackage)),
        opened_(editor_.state()),
        saved_(opened_),
        stamp_(stamp) {}

  TableEditor editor_;
  std::filesystem::path file_;
  bool savesPackage_ = false;
  std::filesystem::path scratchFile_;   // empty for a plain table
  std::optional<Bytes> openedPackage_;  // the package's own bytes, as opened
  TableEditor::State opened_;
  TableEditor::State saved_;
  std::optional<FileStamp> stamp_;  // file_'s, as opened or last saved here
};

}  // namespace quindle
