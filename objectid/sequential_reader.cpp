/*
 * Serves the reads that the current chunk cannot satisfy whole. Both AcrossChunks methods go
 * through Read, which checks the full length against Remaining() first and then copies piece by
 * piece, calling Refill whenever the chunk is used up.
 */
#include "objectid/sequential_reader.h"

#include <algorithm>

namespace quindle {
namespace {

SequentialReadFailure EndOfFile() {
  return SequentialReadFailure{SequentialReadFailure::Reason::EndOfFile};
}

}  // namespace

Result<std::uint32_t, SequentialReadFailure> SequentialReader::ReadUint32AcrossChunks() {
  std::array<std::uint8_t, 4> bytes{};
  if (auto read = Read(bytes); !read) return read.error();
  return little_endian::Uint32At(bytes, 0);
}

Status<SequentialReadFailure> SequentialReader::ReadTextAcrossChunks(std::size_t length,
                                                                     std::string& text) {
  // Checked before the text is sized, so that a length from the file allocates nothing.
  if (length > Remaining()) return EndOfFile();
  text.resize(length);
  return Read({reinterpret_cast<std::uint8_t*>(text.data()), length});
}

Status<SequentialReadFailure> SequentialReader::Read(std::span<std::uint8_t> out) {
  if (out.size() > Remaining()) return EndOfFile();
  // With 4 bytes left in the chunk and 10 wanted, the first pass copies 4, and the second refills
  // and copies 6.
  while (!out.empty()) {
    if (chunkStart_ == chunkEnd_) {
      if (auto refilled = Refill(); !refilled) return refilled.error();
    }
    const std::size_t count = std::min(out.size(), chunkEnd_ - chunkStart_);
    // Never null, as count is at most what the chunk holds; the call also moves position_ on,
    // which Refill relies on.
    std::copy_n(TakeFromChunk(count), count, out.begin());
    out = out.subspan(count);
  }
  return kOk;
}

Status<SequentialReadFailure> SequentialReader::Refill() {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, Remaining()));
  // Emptied first, so that a failed read leaves no old bytes to hand out.
  chunkStart_ = 0;
  chunkEnd_ = 0;
  auto got = file_.ReadAt(position_, std::span(chunk_).first(wanted));
  if (!got) return SequentialReadFailure{SequentialReadFailure::Reason::Io, got.error()};
  // A file that shrank since its size was taken ends where the read stopped.
  if (got.value() < wanted) size_ = position_ + got.value();
  chunkEnd_ = got.value();
  if (chunkEnd_ == 0) return EndOfFile();
  return kOk;
}

}  // namespace quindle
