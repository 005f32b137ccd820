#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "common/io.h"
#include "cutscene/pak.h"
#include "cutscene/table.h"
#include "objectid/objectid.h"

// How the tool ends and what it says when something fails.
namespace quindle::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file cannot be read or written; check found something
inline constexpr int kExitUsage = 2;    // the command line is wrong

// A table that cannot be packed so that unpacking the package gives it back.
enum class PackRefusal {
  EmptyTable,     // a declared size of 0 cannot be unpacked
  TableTooLarge,  // the length does not fit the package's 32-bit size field
};

struct PackFailure {
  PackRefusal code;
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// A table that cannot be read, with the file it came from.
struct TableReadFailure {
  std::filesystem::path path;
  TableFailure failure;
};

using ToolFailure =
    std::variant<IoFailure, PakFailure, TableReadFailure, ObjectIdFailure, PackFailure>;

std::string DescribeToolFailure(const ToolFailure& failure);

// Writes "cutseq: " and the description as one line on standard error.
void ReportFailure(const ToolFailure& failure);
void ReportUsageError(std::string_view message);

// Flushes standard output; a failed write is reported and gives kExitFailure.
int FinishStandardOutput();

}  // namespace quindle::cli
