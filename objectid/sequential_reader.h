#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/io.h"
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
// allocated for them.
class SequentialReader {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  explicit SequentialReader(const RandomAccessFile& file);

  // Bytes between the current position and the end of the file.
  std::uint64_t Remaining() const { return size_ - position_; }

  Result<std::int32_t, SequentialReadFailure> ReadInt32();
  Result<std::uint32_t, SequentialReadFailure> ReadUint32();

  // Replaces text by the next length bytes, one character per byte.
  Status<SequentialReadFailure> ReadText(std::size_t length, std::string& text);

 private:
  Status<SequentialReadFailure> Read(std::span<std::uint8_t> out);
  Status<SequentialReadFailure> Refill();

  const RandomAccessFile& file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;  // of the next byte handed out
  std::vector<std::uint8_t> chunk_;
  std::size_t chunkStart_ = 0;  // index in chunk_ of the byte at position_
};

}  // namespace quindle
