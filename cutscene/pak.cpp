#include "cutscene/pak.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/little_endian.h"
#include "common/text.h"
#include "cutscene/pak_layout.h"

namespace quindle {
namespace {

// The declared size of a package of length bytes, or why it holds no compressed data.
Result<std::int32_t, PakFailure> ReadUnpackedSize(const RandomAccessFile& package,
                                                  std::uint64_t length) {
  if (length <= pak_layout::kStreamOffset) return PakFailure(PakNoCompressedData{{}, length});
  std::array<std::uint8_t, pak_layout::kUnpackedSizeLength> field{};
  if (auto read = ReadAtZeroFilled(package, pak_layout::kUnpackedSizeOffset, field); !read) {
    return PakFailure(read.error());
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
  const std::uint64_t length = package.Size();
  auto unpackedSize = ReadUnpackedSize(package, length);
  if (!unpackedSize) return unpackedSize.error();
  const std::int32_t size = unpackedSize.value();
  if (size <= 0) return PakFailure(PakNonPositiveSize{{}, size});

  const std::uint64_t compressedLength = length - pak_layout::kStreamOffset;
  PackageContent content;
  content.unpackedSize = size;
  if (compressedLength > std::numeric_limits<std::size_t>::max()) {
    return PakFailure(PakSizeTooLarge{{}, size});
  }
  try {
    // Every byte is overwritten by the read below, so none is cleared first.
    content.stream = std::make_unique_for_overwrite<std::uint8_t[]>(compressedLength);
  } catch (const std::bad_alloc&) {
    return PakFailure(PakSizeTooLarge{{}, size});
  }
  auto got =
      package.ReadAt(pak_layout::kStreamOffset, std::span(content.stream.get(), compressedLength));
  if (!got) return PakFailure(got.error());
  // Normally all of it; less only if the file shrank since its length was taken.
  content.streamLength = got.value();
  return content;
}

Result<Bytes, PakFailure> Inflate(const PackageContent& content) {
  Bytes table;
  try {
    // Zero pages from the system: a package may declare 2 GiB and give a few bytes, and the
    // pages that zlib leaves alone are then never touched.
    table = ZeroBytes(static_cast<std::size_t>(content.unpackedSize));
  } catch (const std::bad_alloc&) {
    return PakFailure(PakSizeTooLarge{{}, content.unpackedSize});
  }
  uLongf producedLength = static_cast<uLongf>(content.unpackedSize);
  // The result code is left alone on purpose: a stream that is damaged, cut short or longer
  // than declared still gives what zlib wrote, the rest stays zero, and the table keeps its
  // declared length.
  static_cast<void>(::uncompress(table.data(), &producedLength, content.stream.get(),
                                 static_cast<uLong>(content.streamLength)));
  return table;
}

std::string PackageName(const std::filesystem::path& path) {
  return path.empty() ? std::string("the package") : PathText(path);
}

std::string TableName(const std::filesystem::path& path) {
  return path.empty() ? std::string("the table") : PathText(path);
}

struct PakFailureText {
  std::string operator()(const IoFailure& failure) const { return DescribeIoFailure(failure); }
  std::string operator()(const PakNoCompressedData& failure) const {
    return "cannot unpack " + PackageName(failure.path) + ": the file is only " +
           CountText(failure.fileLength, "byte", "bytes") + " long and holds no compressed data";
  }
  std::string operator()(const PakNonPositiveSize& failure) const {
    return "cannot unpack " + PackageName(failure.path) + ": its declared unpacked size is " +
           std::to_string(failure.declaredSize) + " bytes";
  }
  std::string operator()(const PakSizeTooLarge& failure) const {
    return "cannot unpack " + PackageName(failure.path) +
           ": not enough memory for its declared size of " + std::to_string(failure.declaredSize) +
           " bytes";
  }
  std::string operator()(const PakOutOfMemory& failure) const {
    return "not enough memory for zlib to work on " +
           (failure.path.empty() ? std::string("the data") : PathText(failure.path));
  }
  std::string operator()(const PakEmptyTable& failure) const {
    return "cannot pack " + TableName(failure.path) +
           ": it is empty, and a package of size 0 cannot be unpacked";
  }
  std::string operator()(const PakTableTooLarge& failure) const {
    return "cannot pack " + TableName(failure.path) + ": it holds " +
           std::to_string(failure.tableSize) + " bytes, more than a package can declare (" +
           std::to_string(kLargestPackedTable) + ")";
  }
  std::string operator()(const PakLevelOutOfRange& failure) const {
    return "zlib's compression levels run from " + std::to_string(kLowestPackLevel) + " to " +
           std::to_string(kHighestPackLevel) + ", not " + std::to_string(failure.level);
  }
};

}  // namespace

std::string DescribePakFailure(const PakFailure& failure) {
  return std::visit(PakFailureText{}, failure);
}

PakFailure WithPakPath(PakFailure failure, const std::filesystem::path& path) {
  std::visit(
      [&](auto& each) {
        // An I/O failure names the file it met already.
        if constexpr (!std::is_same_v<std::decay_t<decltype(each)>, IoFailure> &&
                      requires { each.path; }) {
          each.path = path;
        }
      },
      failure);
  return failure;
}

Result<Bytes, PakFailure> UnpackPak(const std::filesystem::path& path, MissingFile missing) {
  Result<PackageContent, PakFailure> content = PackageContent{};
  {
    auto file = DiskFile::Open(path, missing);
    if (!file) return PakFailure(file.error());
    content = ReadPackageContent(*file.value());
  }  // the package is closed before its table is inflated
  if (!content) return WithPakPath(content.error(), path);
  auto table = Inflate(content.value());
  if (!table) return WithPakPath(table.error(), path);
  return table;
}

Result<Bytes, PakFailure> UnpackPak(const RandomAccessFile& package) {
  auto content = ReadPackageContent(package);
  if (!content) return content.error();
  return Inflate(content.value());
}

Result<PakInspection, PakFailure> InspectPak(const RandomAccessFile& package) {
  const std::uint64_t length = package.Size();
  auto unpackedSize = ReadUnpackedSize(package, length);
  if (!unpackedSize) return unpackedSize.error();

  PakInspection inspection;
  inspection.declaredSize = unpackedSize.value();
  inspection.compressedLength = length - pak_layout::kStreamOffset;

  z_stream stream{};
  if (::inflateInit(&stream) != Z_OK) return PakFailure(PakOutOfMemory{});
  // Ends the stream on every way out.
  const std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, ::inflateEnd);

  constexpr std::size_t kWindowSize = std::size_t{16} * 1024;
  std::array<std::uint8_t, kWindowSize> input{};
  std::array<std::uint8_t, kWindowSize> output{};
  std::uint64_t nextInput = pak_layout::kStreamOffset;
  for (;;) {
    if (stream.avail_in == 0) {
      const std::size_t chunk =
          std::min<std::uint64_t>(input.size(), length - std::min(length, nextInput));
      auto got = package.ReadAt(nextInput, std::span(input.data(), chunk));
      if (!got) return PakFailure(got.error());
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
    if (code == Z_MEM_ERROR) return PakFailure(PakOutOfMemory{});
    // With input and output room both given, anything but progress means the data is invalid.
    if (code != Z_OK) {
      inspection.streamDamaged = true;
      // zlib tells a wrong Adler-32 value, checked once all the data is out, only by its message.
      inspection.checkValueWrong =
          stream.msg != nullptr && std::string_view(stream.msg) == "incorrect data check";
      break;
    }
  }
  inspection.streamLength = stream.total_in;
  if (inspection.streamComplete) {
    inspection.trailingBytes = inspection.compressedLength - inspection.streamLength;
  }
  return inspection;
}

Status<PakFailure> CheckPackable(std::uint64_t tableSize) {
  if (tableSize == 0) return PakFailure(PakEmptyTable{});
  if (tableSize > kLargestPackedTable) return PakFailure(PakTableTooLarge{{}, tableSize});
  return kOk;
}

Result<Bytes, PakFailure> PackTable(std::span<const std::uint8_t> table, int level) {
  if (auto packable = CheckPackable(table.size()); !packable) return packable.error();
  if (level < kLowestPackLevel || level > kHighestPackLevel) {
    return PakFailure(PakLevelOutOfRange{level});
  }
  uLongf streamLength = ::compressBound(static_cast<uLong>(table.size()));
  Bytes package;
  try {
    package.resize(pak_layout::kStreamOffset + streamLength);
  } catch (const std::bad_alloc&) {
    return PakFailure(PakOutOfMemory{});
  }
  little_endian::PutUint32(package, pak_layout::kUnpackedSizeOffset,
                           static_cast<std::uint32_t>(table.size()));
  const int code = ::compress2(package.data() + pak_layout::kStreamOffset, &streamLength,
                               table.data(), static_cast<uLong>(table.size()), level);
  if (code == Z_MEM_ERROR) return PakFailure(PakOutOfMemory{});
  package.resize(pak_layout::kStreamOffset + streamLength);
  return package;
}

}  // namespace quindle
