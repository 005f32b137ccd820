#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/io.h"

namespace quindle::testing {

// A read failure's system error code, and the system's text for it.
#ifdef _WIN32
inline constexpr int kReadFaultCode = 30;  // ERROR_READ_FAULT
inline constexpr const char* kReadFaultText = "Read fault";
#else
inline constexpr int kReadFaultCode = 5;  // EIO
inline constexpr const char* kReadFaultText = "Input/output error";
#endif

// A file in memory that remembers every read made of it, and can be told to fail one of them.
class RecordingFile final : public RandomAccessFile {
 public:
  struct Read {
    std::uint64_t offset;
    std::size_t length;
    bool operator==(const Read&) const = default;
  };

  explicit RecordingFile(Bytes bytes, std::optional<std::size_t> failingRead = std::nullopt)
      : file_(std::move(bytes)), failingRead_(failingRead) {}

  std::uint64_t Size() const override { return file_.Size(); }

  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    reads_.push_back(Read{offset, out.size()});
    if (failingRead_ == reads_.size() - 1) {
      return IoFailure{IoOperation::Read, IoError::Failed, "table.bin", kReadFaultCode};
    }
    return file_.ReadAt(offset, out);
  }

  using Reads = std::vector<Read>;
  const Reads& reads() const { return reads_; }

 private:
  MemoryFile file_;
  std::optional<std::size_t> failingRead_;
  mutable std::vector<Read> reads_;
};

}  // namespace quindle::testing
