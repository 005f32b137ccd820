/*
 * Opens an editor on a table, saves the table as a plain file or a package, and compares it with
 * what was last saved. The editor's state is compared with the one at opening, to reuse the
 * original package, and with the one last saved, to tell of changes. A save builds the table,
 * checks and packs it where a package is wanted, and writes the file; only then does it update the
 * session, so a failed save leaves the session's file and saved state alone.
 */
#include "viewer/edit_session.h"

#include <span>
#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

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
    // Whatever is not a PakFailure is read as NoMemoryForTable. std::get throws for another
    // alternative, so one added to PackingFailure needs its own branch above.
    return "cannot pack " + PathText(failure.path) + ": not enough memory to hold its table of " +
           std::to_string(std::get<NoMemoryForTable>(failure.failure).length) + " bytes";
  }
  std::string operator()(const IoFailure& failure) const { return DescribeIoFailure(failure); }
};

}  // namespace

std::string DescribeSaveFailure(const SaveFailure& failure) {
  return std::visit(DescribeFailure{}, failure);
}

Result<EditSession, IoFailure> EditSession::Start(const CutSceneFile& file,
                                                  std::filesystem::path scratchFile) {
  auto editor = TableEditor::Open(*file.data, file.table);
  if (!editor) return editor.error();
  std::optional<Bytes> openedPackage;
  if (file.kind.isPackage) {
    // Read again, as the package was closed once it was unpacked; where that fails, saving it
    // unchanged packs it anew.
    auto package = DiskFile::Open(file.path).and_then(
        [](const std::unique_ptr<DiskFile>& disk) { return ReadWholeFile(*disk); });
    if (package) openedPackage = std::move(package).value();
  }
  return EditSession(std::move(editor).value(), file.path, file.kind.isPackage,
                     file.kind.isPackage ? std::move(scratchFile) : std::filesystem::path(),
                     std::move(openedPackage));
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
    // This holds for any path, so an unchanged table saved under a new name also gets the original
    // package's bytes.
    if (openedPackage_ && editor_.state() == opened_) {
      package = *openedPackage_;
    } else {
      auto packed = PackBuiltTable(table.value());
      if (!packed) return SaveFailure(PackageNotPacked{path, packed.error()});
      package = std::move(packed).value();
    }
    if (auto written = WriteFileAtomically(path, package); !written) {
      return SaveFailure(written.error());
    }
  } else if (auto written = WriteFileAtomically(path, table.value()); !written) {
    return SaveFailure(written.error());
  }
  file_ = path;
  savesPackage_ = asPackage;
  saved_ = editor_.state();

  SaveOutcome outcome;
  // A session started on a plain table has no scratch file, even once it saves as a package. The
  // package is already written here, so a failure goes into the outcome and not into SaveFailure.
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
  auto saved = editor_.BuiltOf(saved_);
  if (!saved) return Failure(saved.error());
  auto now = editor_.Built();
  if (!now) return Failure(now.error());
  const SparseBytesFile savedFile(std::move(saved).value());
  const SparseBytesFile nowFile(std::move(now).value());
  // Each side pairs the built bytes with the table of the same state, so both must come from
  // saved_ or both from the editor now.
  auto differences = CompareTables({savedFile, saved_.table}, {nowFile, editor_.table()});
  if (!differences) return Failure(differences.error());
  return std::move(differences).value();
}

}  // namespace quindle
