#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "common/io.h"
#include "common/result.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "cutscene/table_kind.h"

// A chosen cut-scene file, opened the one way that the viewer's start-up and the command-line
// tool share: its kind from its name, a package unpacked, the header read, then the records.
namespace quindle {

// A table that cannot be read, naming the file that was chosen: the package itself where its
// unpacked table was read.
struct TableReadFailure {
  std::filesystem::path path;
  TableFailure failure;
};

// The unpacked table of a package cannot be written to the scratch file that was to hold it.
struct ScratchFileFailure {
  IoFailure failure;
};

// Why a chosen file gives no table: it cannot be opened (IoFailure), it is a package that
// cannot be unpacked (PakFailure; also where the package cannot be opened), its unpacked table
// cannot be written to the scratch file, or the table cannot be read.
using CutSceneFileFailure =
    std::variant<IoFailure, PakFailure, ScratchFileFailure, TableReadFailure>;

// One line that names the file once, escaped as PathText shows paths: "cannot open
// /x/cutseq.bin: it is a folder, not a file", "/x/cutseq.pak: cut-scene 3 has a negative record
// offset (-1)".
std::string DescribeCutSceneFileFailure(const CutSceneFileFailure& failure);

struct CutSceneFile {
  // The name the file was chosen by: it tells the kind, and failures about the table name it.
  std::filesystem::path path;
  TableKind kind;
  // The table file: the chosen file itself, or for a package its unpacked table, in memory or
  // in the scratch file.
  std::unique_ptr<RandomAccessFile> data;
  // The header is read on opening; the records by ReadCutSceneFileRecords.
  CutSceneTable table;
  // A package's own bytes as they were read to be unpacked, so that what was opened is known
  // whatever happens to the file later.
  std::optional<Bytes> package;
};

// Where a package's unpacked table is written, asked for only when a package is opened. Where
// none is given, the table stays in memory.
using ScratchFilePlace = std::function<std::filesystem::path()>;

// The table that package, chosen as name, unpacks to; failures name it as the package.
Result<Bytes, PakFailure> UnpackChosenPackage(const std::filesystem::path& name,
                                              const RandomAccessFile& package);

// Reads the chosen file that is open as input: a package is unpacked (and closed), its table
// kept in memory or, where scratchFile gives a place, written there whole and opened from
// there; then the header is read.
Result<CutSceneFile, CutSceneFileFailure> ReadCutSceneFile(
    const std::filesystem::path& name, std::unique_ptr<RandomAccessFile> input,
    const ScratchFilePlace& scratchFile = {});

// Opens the regular file at path, as missing says for one that is not there, and reads it as
// ReadCutSceneFile does.
Result<CutSceneFile, CutSceneFileFailure> OpenCutSceneFile(
    const std::filesystem::path& path, MissingFile missing,
    const ScratchFilePlace& scratchFile = {});

// Reads the records of the file's kind, 44 or 30, into file.table; failures name file.path.
Status<TableReadFailure> ReadCutSceneFileRecords(CutSceneFile& file);

}  // namespace quindle
