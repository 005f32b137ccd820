#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "common/io.h"
#include "common/result.h"

namespace quindle {

// Packages from which no table can be made, and tables that cannot be packed. A path is empty
// for packages read from memory. The file could not be opened or read: IoFailure.
struct PakNoCompressedData {  // the file holds 4 bytes or fewer
  std::filesystem::path path;
  std::uint64_t fileLength = 0;
  bool operator==(const PakNoCompressedData&) const = default;
};
struct PakNonPositiveSize {  // the declared unpacked size is 0 or less
  std::filesystem::path path;
  std::int32_t declaredSize = 0;
  bool operator==(const PakNonPositiveSize&) const = default;
};
struct PakSizeTooLarge {  // the declared unpacked size, or the stream, cannot be held in memory
  std::filesystem::path path;
  std::int32_t declaredSize = 0;
  bool operator==(const PakSizeTooLarge&) const = default;
};
struct PakOutOfMemory {  // zlib found no memory for its own work
  std::filesystem::path path;
  bool operator==(const PakOutOfMemory&) const = default;
};
// The longest table a package can declare: its size field is a signed 32-bit number.
inline constexpr std::uint64_t kLargestPackedTable = 2147483647;

struct PakEmptyTable {  // a table of no bytes: a package that declares 0 cannot be unpacked
  std::filesystem::path path;
  bool operator==(const PakEmptyTable&) const = default;
};
struct PakTableTooLarge {  // a table longer than a package can declare (kLargestPackedTable)
  std::filesystem::path path;
  std::uint64_t tableSize = 0;
  bool operator==(const PakTableTooLarge&) const = default;
};
struct PakLevelOutOfRange {  // a compression level outside zlib's 0..9
  int level = 0;
  bool operator==(const PakLevelOutOfRange&) const = default;
};

using PakFailure =
    std::variant<IoFailure, PakNoCompressedData, PakNonPositiveSize, PakSizeTooLarge,
                 PakOutOfMemory, PakEmptyTable, PakTableTooLarge, PakLevelOutOfRange>;

// The failure, naming path as the package (or table) it is about.
PakFailure WithPakPath(PakFailure failure, const std::filesystem::path& path);

std::string DescribePakFailure(const PakFailure& failure);

// Reads the package at path and inflates it with one call of zlib's uncompress into a buffer of
// exactly the declared size, zero where the stream gave nothing. A stream that is damaged, ends
// early or inflates to another size is no failure: the buffer is what zlib produced.
// The window creates an empty file for a path that names none (MissingFile::CreateEmpty).
Result<Bytes, PakFailure> UnpackPak(const std::filesystem::path& path,
                                    MissingFile missing = MissingFile::Fail);

// The same for a package already open.
Result<Bytes, PakFailure> UnpackPak(const RandomAccessFile& package);

// What a package holds beyond the buffer UnpackPak makes of it, for reports.
struct PakInspection {
  std::int32_t declaredSize = 0;
  std::uint64_t compressedLength = 0;  // file length - 4
  bool streamComplete = false;         // the zlib stream reached its end and its check value
  bool streamDamaged = false;          // zlib found the stream invalid
  bool checkValueWrong = false;        // damaged: all data given, but it fails its check value
  std::uint64_t inflatedSize = 0;      // bytes the stream gave (all of them, up to its end)
  std::uint64_t streamLength = 0;      // compressed bytes the stream used
  std::uint64_t trailingBytes = 0;     // bytes after the stream's end

  bool operator==(const PakInspection&) const = default;
};

// Inflates the whole stream through a small window, counting what it gives, to tell how it
// differs from what its header declares; memory stays bounded whatever the package holds.
// Fails only where there is no stream to look at (IoFailure, PakNoCompressedData) or zlib has
// no memory to work in; a declared size of 0 or less is reported in declaredSize.
Result<PakInspection, PakFailure> InspectPak(const RandomAccessFile& package);

// Whether a table of tableSize bytes can be packed so that its package unpacks: it is not empty
// (PakEmptyTable) and no longer than a package can declare (PakTableTooLarge). For a caller
// that knows the size before it holds the bytes.
Status<PakFailure> CheckPackable(std::uint64_t tableSize);

// Packages are packed as small as zlib makes them, by "cutseq pack" unless told otherwise, by
// "cutseq build" and by the window's saving.
inline constexpr int kDefaultPackLevel = 9;
// zlib's compression levels.
inline constexpr int kLowestPackLevel = 0;
inline constexpr int kHighestPackLevel = 9;

// A package of table: its length as 32-bit little-endian, then one zlib stream of it.
// level is zlib's compression level, 0 to 9. Fails for a table that CheckPackable refuses, a
// level outside 0..9, and where zlib has no memory to work in.
Result<Bytes, PakFailure> PackTable(std::span<const std::uint8_t> table, int level);

}  // namespace quindle
