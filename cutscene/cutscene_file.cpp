/*
 * Opens a cutscene table, either a plain table file or one unpacked from a package, and reads its
 * header and records. OpenCutSceneFile opens the path and hands the input to ReadCutSceneFile,
 * which leaves the table's bytes behind file.data whichever way they came. ReadCutSceneFileRecords
 * is a separate, later step that fills the same file.table. A step that fails ends the call, and
 * its failure is passed up as a value until DescribeCutSceneFileFailure turns it into text.
 */
#include "cutscene/cutscene_file.h"

#include <utility>

#include "common/text.h"

namespace quindle {
namespace {

// Visitor for CutSceneFileFailure: std::visit needs a call that fits each alternative, so a new
// kind of failure needs an overload here.
struct FileFailureText {
  std::string operator()(const IoFailure& failure) const { return DescribeIoFailure(failure); }
  std::string operator()(const PakFailure& failure) const { return DescribePakFailure(failure); }
  std::string operator()(const ScratchFileFailure& failure) const {
    return DescribeIoFailure(failure.failure);
  }
  std::string operator()(const TableReadFailure& failure) const {
    std::string description = DescribeTableFailure(failure.failure);
    // A failed read names the file it met already; the other failures are about the content.
    if (std::holds_alternative<IoFailure>(failure.failure)) return description;
    return PathText(failure.path) + ": " + description;
  }
};

// The unpacked table as the table file: in memory, or in the scratch file.
Result<std::unique_ptr<RandomAccessFile>, CutSceneFileFailure> KeepUnpacked(
    Bytes table, const ScratchFilePlace& scratchFile) {
  // Without a scratch file place the table stays in memory, and the MemoryFile takes over the
  // buffer.
  if (!scratchFile) return std::unique_ptr<RandomAccessFile>(new MemoryFile(std::move(table)));
  const std::filesystem::path place = scratchFile();
  // The scratch file must be completely written before it is opened below. A failure here is
  // wrapped as ScratchFileFailure, which keeps it apart from a failure to read the chosen file.
  if (auto written = WriteFileAtomically(place, table); !written) {
    return CutSceneFileFailure(ScratchFileFailure{written.error()});
  }
  table = Bytes();  // the buffer goes before the file is read
  auto opened = DiskFile::Open(place);
  if (!opened) return CutSceneFileFailure(opened.error());
  return std::unique_ptr<RandomAccessFile>(std::move(opened).value());
}

}  // namespace

std::string DescribeCutSceneFileFailure(const CutSceneFileFailure& failure) {
  return std::visit(FileFailureText{}, failure);
}

// The package comes as an open file without its path, so name is passed along for the failure to
// carry.
Result<Bytes, PakFailure> UnpackChosenPackage(const std::filesystem::path& name,
                                              const RandomAccessFile& package) {
  auto table = UnpackPak(package);
  if (!table) return WithPakPath(table.error(), name);
  return table;
}

Result<CutSceneFile, CutSceneFileFailure> ReadCutSceneFile(const std::filesystem::path& name,
                                                           std::unique_ptr<RandomAccessFile> input,
                                                           const ScratchFilePlace& scratchFile) {
  CutSceneFile file;
  file.path = name;
  // The name alone decides whether the input is treated as a package; the content is not
  // consulted.
  file.kind = TableKindOf(name);
  if (file.kind.isPackage) {
    auto package = ReadWholeFile(*input);
    // Comes before the failure test, so the input is released on both paths.
    input.reset();  // the package is closed before its table is used
    if (!package) return CutSceneFileFailure(PakFailure(package.error()));
    // The packed bytes stay in the result beside the unpacked table, so a package takes memory for
    // them even when the table goes to a scratch file.
    file.package = std::move(package).value();
    auto unpacked = UnpackChosenPackage(name, MemoryFile(*file.package));
    if (!unpacked) return CutSceneFileFailure(unpacked.error());
    auto kept = KeepUnpacked(std::move(unpacked).value(), scratchFile);
    // KeepUnpacked already returns a CutSceneFileFailure, so this one is not wrapped again.
    if (!kept) return kept.error();
    file.data = std::move(kept).value();
  } else {
    file.data = std::move(input);
  }
  // From here on both kinds are read alike through file.data. If the header fails, the caller gets
  // only the failure, and file is dropped with everything it holds.
  auto header = ReadTableHeader(*file.data);
  if (!header) return CutSceneFileFailure(TableReadFailure{name, header.error()});
  file.table.header = std::move(header).value();
  return file;
}

Result<CutSceneFile, CutSceneFileFailure> OpenCutSceneFile(const std::filesystem::path& path,
                                                           MissingFile missing,
                                                           const ScratchFilePlace& scratchFile) {
  auto input = DiskFile::Open(path, missing);
  if (!input) {
    // A package that cannot be opened is one that cannot be unpacked.
    if (TableKindOf(path).isPackage) return CutSceneFileFailure(PakFailure(input.error()));
    return CutSceneFileFailure(input.error());
  }
  return ReadCutSceneFile(path, std::move(input).value(), scratchFile);
}

Status<TableReadFailure> ReadCutSceneFileRecords(CutSceneFile& file) {
  // file must come from a successful ReadCutSceneFile, since file.data is dereferenced unchecked.
  // The record count comes from the kind that was found by name.
  if (auto read = ReadCutSceneRecords(*file.data, file.kind.recordCount, file.table); !read) {
    return TableReadFailure{file.path, read.error()};
  }
  return kOk;
}

}  // namespace quindle
