/*
 * Saves an edited table and tells what is unsaved, keeping the session's knowledge of its file in
 * step with the disk. SaveTo builds the bytes, checks that they can be opened again, writes them,
 * and only then moves file_, saved_ and stamp_ on to the new save. The questions about unsaved
 * changes and changes on disk compare with those members, so a failed save must leave them alone.
 * Save failures come back as values, which DescribeSaveFailure turns into text.
 */
#include "viewer/edit_session.h"

#include <span>
#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

// std::visit needs an overload for each alternative of SaveFailure, so a new alternative without
// one does not compile.
struct DescribeFailure {
  std::string operator()(const BuildFailure& failure) const {
    return "cannot build the table: " + DescribeBuildFailure(failure);
  }
  std::string operator()(const PackageNotSaved& failure) const {
    return "cannot save " + PathText(failure.path) +
           " as a package: " + DescribePackageRefusal(failure.refusal);
  }
  std::string operator()(const PackageNotPacked& failure) const {
    if (const auto* pak = std::get_if<PakFailure>(&failure.failure)) {
      return DescribePakFailure(WithPakPath(*pak, failure.path));
    }
    return "cannot pack " + PathText(failure.path) + ": not enough memory to hold its table of " +
           std::to_string(std::get<NoMemoryForTable>(failure.failure).length) + " bytes";
  }
  std::string operator()(const SavedFileUnreadable& failure) const {
    return "cannot save " + PathText(failure.path) +
           ": it could not be opened again: " + DescribeReopenFailure(failure.failure);
  }
  std::string operator()(const IoFailure& failure) const { return DescribeIoFailure(failure); }
};

}  // namespace

std::string DescribeSaveFailure(const SaveFailure& failure) {
  return std::visit(DescribeFailure{}, failure);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(path, error);
  // The error_code overloads report a missing file without throwing; if either call fails there is
  // no stamp, rather than half of one.
  if (error) return std::nullopt;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return FileStamp{length, written};
}

Result<EditSession, IoFailure> EditSession::Start(const CutSceneFile& file,
                                                  std::filesystem::path scratchFile,
                                                  std::optional<FileStamp> opened) {
  auto editor = TableEditor::Open(*file.data, file.table);
  if (!editor) return editor.error();
  // For a plain table the scratch path and the package bytes stay empty, and SaveTo tests just
  // that to skip both.
  return EditSession(std::move(editor).value(), file.path, file.kind.isPackage,
                     file.kind.isPackage ? std::move(scratchFile) : std::filesystem::path(),
                     file.kind.isPackage ? file.package : std::nullopt, opened);
}

Result<SaveOutcome, SaveFailure> EditSession::SaveTo(const std::filesystem::path& path,
                                                     bool asPackage) {
  auto table = editor_.Built();
  if (!table) return SaveFailure(table.error());
  if (asPackage) {
    const CutSceneTable& now = editor_.table();
    const std::span<const CutSceneRecord> records(now.records.data(),
                                                  static_cast<std::size_t>(now.recordCount));
    if (auto refusal = RecordPastPackage(records)) {
      return SaveFailure(PackageNotSaved{path, *refusal});
    }
    Bytes package;
    // Packing the same table anew need not give the same bytes, so the opened ones are reused when
    // the state is back where it began.
    if (openedPackage_ && editor_.state() == opened_) {
      package = *openedPackage_;
    } else {
      auto packed = PackBuiltTable(table.value());
      if (!packed) return SaveFailure(PackageNotPacked{path, packed.error()});
      package = std::move(packed).value();
    }
    if (auto reopens = CheckPackageReopens(package); !reopens) {
      return SaveFailure(SavedFileUnreadable{path, reopens.error()});
    }
    if (auto written = WriteFileAtomically(path, package); !written) {
      return SaveFailure(written.error());
    }
  } else {
    if (auto reopens = CheckTableReopens(table.value()); !reopens) {
      return SaveFailure(SavedFileUnreadable{path, reopens.error()});
    }
    if (auto written = WriteFileAtomically(path, table.value()); !written) {
      return SaveFailure(written.error());
    }
  }
  // Reached after a successful write alone. path may be file_ itself, as when Save passes it; the
  // self-assignment then changes nothing.
  file_ = path;
  savesPackage_ = asPackage;
  saved_ = editor_.state();
  // Taken after the write, or the session's own save would look like another program's change.
  stamp_ = StampOf(path);

  SaveOutcome outcome;
  // The package is on disk by now, so a failure here travels in the outcome instead of failing the
  // save. The scratch path is empty when the session began with a plain table.
  if (asPackage && !scratchFile_.empty()) {
    if (auto written = WriteFileAtomically(scratchFile_, table.value()); !written) {
      outcome.scratchFileFailure = written.error();
    }
  }
  return outcome;
}

Result<std::vector<TableDifference>, std::variant<BuildFailure, IoFailure>>
EditSession::UnsavedChanges() const {
  using Failure = std::variant<BuildFailure, IoFailure>;
  // The saved state is built again from the editor, not read from disk, so the comparison works
  // even if the file has changed or gone.
  auto saved = editor_.BuiltOf(saved_);
  if (!saved) return Failure(saved.error());
  auto now = editor_.Built();
  if (!now) return Failure(now.error());
  const SparseBytesFile savedFile(std::move(saved).value());
  const SparseBytesFile nowFile(std::move(now).value());
  auto differences = CompareTables({savedFile, saved_.table}, {nowFile, editor_.table()});
  if (!differences) return Failure(differences.error());
  return std::move(differences).value();
}

}  // namespace quindle
