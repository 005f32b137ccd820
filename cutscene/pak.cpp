#include "cutscene/pak.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/little_endian.h"
#include "cutscene/pak_layout.h"

namespace quindle {
namespace {

namespace layout = pak_layout;

PakFailure Failure(PakError code, std::uint64_t fileLength, std::int32_t declaredSize = 0) {
  return PakFailure{code, {}, fileLength, declaredSize, std::nullopt};
}

PakFailure ReadFailure(IoFailure io, std::uint64_t fileLength) {
  return PakFailure{PakError::CannotOpen, {}, fileLength, 0, std::move(io)};
}

PakFailure WithPath(PakFailure failure, const std::filesystem::path& path) {
  failure.path = path;
  return failure;
}

// The package's declared size, or why it holds no compressed data.
Result<std::int32_t, PakFailure> ReadUnpackedSize(const RandomAccessFile& package) {
  const std::uint64_t length = package.Size();
  if (length <= layout::kStreamOffset) return Failure(PakError::NoCompressedData, length);
  std::array<std::uint8_t, layout::kUnpackedSizeLength> field{};
  if (auto read = ReadAtZeroFilled(package, layout::kUnpackedSizeOffset, field); !read) {
    return ReadFailure(read.error(), length);
  }
  return little_endian::Int32At(field, 0);
}

// The compressed stream, read whole, with the size it must inflate to.
struct PackageContent {
  std::int32_t unpackedSize = 0;
  std::unique_ptr<std::uint8_t[]> stream;
  std::size_t streamLength = 0;
};

Result<PackageContent, PakFailure> ReadPackageContent(const RandomAccessFile& package) {
  auto unpackedSize = ReadUnpackedSize(package);
  if (!unpackedSize) return unpackedSize.error();
  const std::uint64_t length = package.Size();
  const std::int32_t size = unpackedSize.value();
  if (size <= 0) return Failure(PakError::NonPositiveSize, length, size);

  const std::uint64_t compressedLength = length - layout::kStreamOffset;
  PackageContent content;
  content.unpackedSize = size;
  try {
    if (compressedLength > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    // Every byte is overwritten by the read below, so none is cleared first.
    content.stream = std::make_unique_for_overwrite<std::uint8_t[]>(compressedLength);
  } catch (const std::bad_alloc&) {
    return Failure(PakError::SizeTooLarge, length, size);
  }
  auto got =
      package.ReadAt(layout::kStreamOffset, std::span(content.stream.get(), compressedLength));
  if (!got) return ReadFailure(got.error(), length);
  // Normally all of it; less only if the file shrank since its length was taken.
  content.streamLength = got.value();
  return content;
}

Result<Bytes, PakFailure> Inflate(const PackageContent& content, std::uint64_t fileLength) {
  Bytes table;
  try {
    table = Bytes(static_cast<std::size_t>(content.unpackedSize));
  } catch (const std::bad_alloc&) {
    return Failure(PakError::SizeTooLarge, fileLength, content.unpackedSize);
  }
  uLongf producedLength = static_cast<uLongf>(content.unpackedSize);
  // The result code is left alone on purpose: a stream that is damaged, cut short or longer
  // than declared still gives what zlib wrote, the rest stays zero, and the table keeps its
  // declared length.
  static_cast<void>(::uncompress(table.data(), &producedLength, content.stream.get(),
                                 static_cast<uLong>(content.streamLength)));
  return table;
}

}  // namespace

std::string DescribePakFailure(const PakFailure& failure) {
  const std::string package =
      failure.path.empty() ? std::string("the package") : failure.path.string();
  switch (failure.code) {
    case PakError::CannotOpen:
      if (failure.io) return DescribeIoFailure(*failure.io);
      return "cannot open " + package;
    case PakError::NoCompressedData:
      return "cannot unpack " + package + ": the file is only " +
             std::to_string(failure.fileLength) + " bytes long and holds no compressed data";
    case PakError::NonPositiveSize:
      return "cannot unpack " + package + ": its declared unpacked size is " +
             std::to_string(failure.declaredSize) + " bytes";
    case PakError::SizeTooLarge:
      return "cannot unpack " + package + ": not enough memory for its declared size of " +
             std::to_string(failure.declaredSize) + " bytes";
  }
  return "cannot unpack " + package;
}

bool IsPackageFileName(const std::filesystem::path& path) {
  return std::string_view(path.native()).ends_with(".pak");
}

Result<Bytes, PakFailure> UnpackPak(const std::filesystem::path& path, MissingFile missing) {
  std::uint64_t fileLength = 0;
  Result<PackageContent, PakFailure> content = PackageContent{};
  {
    auto file = DiskFile::Open(path, missing);
    if (!file) return PakFailure{PakError::CannotOpen, path, 0, 0, file.error()};
    fileLength = file.value()->Size();
    content = ReadPackageContent(*file.value());
  }  // the package is closed before its table is inflated
  if (!content) return WithPath(content.error(), path);
  auto table = Inflate(content.value(), fileLength);
  if (!table) return WithPath(table.error(), path);
  return table;
}

Result<Bytes, PakFailure> UnpackPak(const RandomAccessFile& package) {
  auto content = ReadPackageContent(package);
  if (!content) return content.error();
  return Inflate(content.value(), package.Size());
}

Result<PakInspection, PakFailure> InspectPak(const RandomAccessFile& package) {
  auto unpackedSize = ReadUnpackedSize(package);
  if (!unpackedSize) return unpackedSize.error();
  const std::uint64_t length = package.Size();

  PakInspection inspection;
  inspection.declaredSize = unpackedSize.value();
  inspection.compressedLength = length - layout::kStreamOffset;

  z_stream stream{};
  if (::inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  // Ends the stream on every way out.
  const std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, ::inflateEnd);

  constexpr std::size_t kWindowSize = 16 * 1024;
  std::array<std::uint8_t, kWindowSize> input{};
  std::array<std::uint8_t, kWindowSize> output{};
  std::uint64_t nextInput = layout::kStreamOffset;
  for (;;) {
    if (stream.avail_in == 0) {
      const std::size_t chunk =
          std::min<std::uint64_t>(input.size(), length - std::min(length, nextInput));
      auto got = package.ReadAt(nextInput, std::span(input.data(), chunk));
      if (!got) return ReadFailure(got.error(), length);
      if (got.value() == 0) break;  // the stream ends early
      nextInput += got.value();
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got.value());
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int code = ::inflate(&stream, Z_NO_FLUSH);
    inspection.inflatedSize += output.size() - stream.avail_out;
    if (code == Z_STREAM_END) {
      inspection.streamComplete = true;
      break;
    }
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    // With input and output room both given, anything but progress means the data is invalid.
    if (code != Z_OK) {
      inspection.streamDamaged = true;
      break;
    }
  }
  inspection.streamLength = stream.total_in;
  if (inspection.streamComplete) {
    inspection.trailingBytes = inspection.compressedLength - inspection.streamLength;
  }
  return inspection;
}

Bytes PackTable(std::span<const std::uint8_t> table, int level) {
  if (table.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("a packed table holds at most 2147483647 bytes");
  }
  if (level < 0 || level > 9) throw std::invalid_argument("zlib levels run from 0 to 9");
  uLongf streamLength = ::compressBound(static_cast<uLong>(table.size()));
  Bytes package(layout::kStreamOffset + streamLength);
  little_endian::PutUint32(package, layout::kUnpackedSizeOffset,
                           static_cast<std::uint32_t>(table.size()));
  const int code = ::compress2(package.data() + layout::kStreamOffset, &streamLength, table.data(),
                               static_cast<uLong>(table.size()), level);
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  package.resize(layout::kStreamOffset + streamLength);
  return package;
}

}  // namespace quindle
