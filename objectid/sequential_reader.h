#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/io.h"
#include "common/little_endian.h"
#include "common/result.h"

namespace quindle {

struct SequentialReadFailure {
  enum class Reason {
    EndOfFile,  // fewer bytes remain than were asked for
    Io,         // the file access reported a failure
  };
  Reason reason;
  IoFailure io{};  // Io only
};

// Reads a file front to back in chunks, so that a large file is never held whole and a small
// one costs a single read. A read that would run past the end of the file fails without
// reading anything, so lengths taken from the file can be checked before anything is
// allocated for them. The chunk lives inside the reader: reading allocates nothing but the
// texts it hands out.
class SequentialReader {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

  explicit SequentialReader(const RandomAccessFile& file) : file_(file), size_(file.Size()) {}
  SequentialReader(const SequentialReader&) = delete;
  SequentialReader& operator=(const SequentialReader&) = delete;

  // Bytes between the current position and the end of the file.
  std::uint64_t Remaining() const { return size_ - position_; }

  Result<std::int32_t, SequentialReadFailure> ReadInt32() {
    auto word = ReadUint32();
    if (!word) return word.error();
    return static_cast<std::int32_t>(word.value());  // two's complement, as the file stores it
  }

  Result<std::uint32_t, SequentialReadFailure> ReadUint32() {
    if (const std::uint8_t* bytes = TakeFromChunk(4)) return little_endian::Uint32At({bytes, 4}, 0);
    return ReadUint32AcrossChunks();
  }

  // Replaces text by the next length bytes, one character per byte.
  Status<SequentialReadFailure> ReadText(std::size_t length, std::string& text) {
    if (const std::uint8_t* bytes = TakeFromChunk(length)) {
      text.assign(reinterpret_cast<const char*>(bytes), length);
      return kOk;
    }
    return ReadTextAcrossChunks(length, text);
  }

 private:
  // The next count bytes when the current chunk holds them all, now passed over; null when it
  // does not.
  const std::uint8_t* TakeFromChunk(std::size_t count) {
    if (chunkEnd_ - chunkStart_ < count) return nullptr;
    const std::uint8_t* bytes = chunk_.data() + chunkStart_;
    chunkStart_ += count;
    position_ += count;
    return bytes;
  }

  Result<std::uint32_t, SequentialReadFailure> ReadUint32AcrossChunks();
  Status<SequentialReadFailure> ReadTextAcrossChunks(std::size_t length, std::string& text);
  Status<SequentialReadFailure> Read(std::span<std::uint8_t> out);
  Status<SequentialReadFailure> Refill();

  const RandomAccessFile& file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;  // of the next byte handed out
  std::array<std::uint8_t, kChunkSize> chunk_;
  std::size_t chunkStart_ = 0;  // index in chunk_ of the byte at position_
  std::size_t chunkEnd_ = 0;    // bytes of chunk_ that hold file content
};

}  // namespace quindle
