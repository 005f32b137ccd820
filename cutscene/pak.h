#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/io.h"
#include "common/result.h"

namespace quindle {

// Packages from which no table can be made.
enum class PakError {
  CannotOpen,        // the file could not be opened or read
  NoCompressedData,  // the file holds 4 bytes or fewer
  NonPositiveSize,   // the declared unpacked size is 0 or less
  SizeTooLarge,      // the declared unpacked size cannot be allocated
};

struct PakFailure {
  PakError code;
  std::filesystem::path path;  // empty for packages read from memory
  std::uint64_t fileLength = 0;
  std::int32_t declaredSize = 0;
  std::optional<IoFailure> io;  // CannotOpen
};

std::string DescribePakFailure(const PakFailure& failure);

// Whether a chosen file is read as a package: its name's last four characters are exactly
// ".pak", letter case included (".PAK" names a plain table).
bool IsPackageFileName(const std::filesystem::path& path);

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
  std::uint64_t inflatedSize = 0;      // bytes the stream gave (all of them, up to its end)
  std::uint64_t streamLength = 0;      // compressed bytes the stream used
  std::uint64_t trailingBytes = 0;     // bytes after the stream's end

  bool operator==(const PakInspection&) const = default;
};

// Inflates the whole stream through a small window, counting what it gives, to tell how it
// differs from what its header declares; memory stays bounded whatever the package holds.
// Fails only where there is no stream to look at (CannotOpen, NoCompressedData); a declared
// size of 0 or less is reported in declaredSize.
Result<PakInspection, PakFailure> InspectPak(const RandomAccessFile& package);

// A package of table: its length as 32-bit little-endian, then one zlib stream of it.
// level is zlib's compression level, 0 to 9. A table longer than the largest declared size
// (2147483647 bytes) throws std::length_error, a level outside 0..9 std::invalid_argument.
Bytes PackTable(std::span<const std::uint8_t> table, int level);

}  // namespace quindle
