#pragma once

#include <filesystem>
#include <memory>

#include "cli/failure.h"
#include "common/io.h"
#include "common/result.h"
#include "cutscene/cutseq_mod.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"

// A cut-scene file opened the way the viewer's start-up opens it.
namespace quindle::cli {

struct CutSceneFile {
  std::filesystem::path path;  // as given; "-" for standard input
  TableKind kind;
  // The table's bytes: the open file, or for a package the unpacked buffer in memory.
  std::unique_ptr<RandomAccessFile> data;
  // The header is read on opening; the records are read by ReadCutSceneRecords(*data, ...).
  CutSceneTable table;
};

// The table that the package read from path unpacks to; failures name path as the package.
Result<Bytes, PakFailure> UnpackPackage(const std::filesystem::path& path,
                                        const RandomAccessFile& package);

// Opens the input at path (never creating it; "-" is standard input) and reads the table's
// header; a package is unpacked first.
Result<CutSceneFile, ToolFailure> OpenCutSceneFile(const std::filesystem::path& path);

// The same for the input at path that is open already as input (OpenToolInput's).
Result<CutSceneFile, ToolFailure> ReadCutSceneFile(const std::filesystem::path& path,
                                                   std::unique_ptr<RandomAccessFile> input);

}  // namespace quindle::cli
