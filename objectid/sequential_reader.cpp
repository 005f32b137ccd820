#include "objectid/sequential_reader.h"

#include <algorithm>
#include <array>

namespace quindle {
namespace {

std::uint32_t LittleEndianUint32(const std::array<std::uint8_t, 4>& bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

SequentialReader::SequentialReader(const RandomAccessFile& file)
    : file_(file), size_(file.Size()) {}

Result<std::int32_t, SequentialReadFailure> SequentialReader::ReadInt32() {
  auto word = ReadUint32();
  if (!word) return word.error();
  // Two's complement, as the file stores it.
  return static_cast<std::int32_t>(word.value());
}

Result<std::uint32_t, SequentialReadFailure> SequentialReader::ReadUint32() {
  std::array<std::uint8_t, 4> bytes{};
  if (auto read = Read(bytes); !read) return read.error();
  return LittleEndianUint32(bytes);
}

Status<SequentialReadFailure> SequentialReader::ReadText(std::size_t length, std::string& text) {
  if (length > Remaining()) return SequentialReadFailure{SequentialReadFailure::Reason::EndOfFile};
  text.resize(length);
  return Read({reinterpret_cast<std::uint8_t*>(text.data()), length});
}

Status<SequentialReadFailure> SequentialReader::Read(std::span<std::uint8_t> out) {
  if (out.size() > Remaining())
    return SequentialReadFailure{SequentialReadFailure::Reason::EndOfFile};
  while (!out.empty()) {
    if (chunkStart_ == chunk_.size()) {
      if (auto refilled = Refill(); !refilled) return refilled.error();
    }
    const std::size_t count = std::min(out.size(), chunk_.size() - chunkStart_);
    std::copy_n(chunk_.begin() + static_cast<std::ptrdiff_t>(chunkStart_), count, out.begin());
    chunkStart_ += count;
    position_ += count;
    out = out.subspan(count);
  }
  return kOk;
}

Status<SequentialReadFailure> SequentialReader::Refill() {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, Remaining()));
  chunk_.resize(wanted);
  chunkStart_ = 0;
  auto got = file_.ReadAt(position_, chunk_);
  if (!got) return SequentialReadFailure{SequentialReadFailure::Reason::Io, got.error()};
  // A file that shrank since its size was taken ends where the read stopped.
  if (got.value() < wanted) size_ = position_ + got.value();
  chunk_.resize(got.value());
  if (chunk_.empty()) return SequentialReadFailure{SequentialReadFailure::Reason::EndOfFile};
  return kOk;
}

}  // namespace quindle
