#pragma once

#include <filesystem>
#include <memory>

#include "cli/failure.h"
#include "common/io.h"
#include "common/result.h"
#include "cutscene/cutseq_mod.h"
#include "cutscene/table.h"

// A cut-scene file opened the way the viewer's start-up opens it.
namespace quindle::cli {

struct CutSceneFile {
  std::filesystem::path path;
  TableKind kind;
  // The table's bytes: the open file, or for a package the unpacked buffer in memory.
  std::unique_ptr<RandomAccessFile> data;
  // The header is read on opening; the records are read by ReadCutSceneRecords(*data, ...).
  CutSceneTable table;
};

// Opens path (never creating it) and reads the table's header; a package is unpacked first.
Result<CutSceneFile, ToolFailure> OpenCutSceneFile(const std::filesystem::path& path);

}  // namespace quindle::cli
