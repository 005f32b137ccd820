#pragma once

#include <filesystem>

#include "cutscene/table.h"

// How a chosen cut-scene file is read, for the window's start-up and the command-line tool alike.
namespace quindle {

// The game version of a loaded table: 5 for a plain "cutseq.bin", 4 for an unpacked
// "cutseq.pak". Object names are kept for versions 1 to 5.
using GameVersion = int;
inline constexpr GameVersion kPlainTableVersion = 5;
inline constexpr GameVersion kPackageVersion = 4;

inline constexpr int kPlainTableRecordCount = 44;
inline constexpr int kPackageRecordCount = 30;

struct TableKind {
  bool isPackage = false;  // unpacked before it is read
  GameVersion gameVersion = kPlainTableVersion;
  int recordCount = kPlainTableRecordCount;

  bool operator==(const TableKind&) const = default;
};

// A file whose name's last four characters are exactly ".pak", letter case included, is a
// package: game version 4, 30 records. Any other (".PAK" too) is a plain table: version 5, 44.
TableKind TableKindOf(const std::filesystem::path& chosenFile);

// Whether file's name ends in ".pak" in other letter case (".PAK", ".Pak"): a plain table by
// that rule, which a file system that ignores letter case shows as a package's name.
bool EndsInPackageEndingInOtherCase(const std::filesystem::path& file);

}  // namespace quindle
