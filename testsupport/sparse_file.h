#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/io.h"
#include "testsupport/files.h"

namespace quindle::testing {

// Content given as runs, read as a file: tables of gigabytes whose bytes are mostly zero, without
// their memory.
class SparseFile final : public RandomAccessFile {
 public:
  explicit SparseFile(SparseBytes content) : content_(std::move(content)) {}

  std::uint64_t Size() const override { return content_.length; }

  Result<std::size_t, IoFailure> ReadAt(std::uint64_t offset,
                                        std::span<std::uint8_t> out) const override {
    if (offset >= content_.length) return std::size_t{0};
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), content_.length - offset));
    std::fill_n(out.begin(), count, std::uint8_t{0});
    for (const ByteRun& run : content_.runs) {
      const std::uint64_t start = std::max(run.offset, offset);
      const std::uint64_t end = std::min(run.offset + run.bytes.size(), offset + count);
      for (std::uint64_t at = start; at < end; ++at) {
        out[static_cast<std::size_t>(at - offset)] = run.bytes[at - run.offset];
      }
    }
    return count;
  }

 private:
  SparseBytes content_;
};

// content as the runs of its bytes other than zero, each as long as it can be: two contents of
// the same bytes give the same runs, however they were cut.
inline SparseBytes NonZeroRuns(const SparseBytes& content) {
  SparseBytes runs{content.length, {}};
  std::uint64_t end = 0;  // where the last run kept ends
  for (const ByteRun& run : content.runs) {
    for (std::size_t i = 0; i < run.bytes.size(); ++i) {
      if (run.bytes[i] == 0) continue;
      const std::uint64_t at = run.offset + i;
      if (runs.runs.empty() || at != end) runs.runs.push_back({at, {}});
      runs.runs.back().bytes.push_back(run.bytes[i]);
      end = at + 1;
    }
  }
  return runs;
}

// Expects the file at path, of bytes mostly zero, to take no more room on the disk than a
// mebibyte: the blocks of its bytes and what the file system keeps besides. Where that cannot be
// seen, the test is skipped from there on, saying why; what it checked before stands.
inline void ExpectHoles(const std::filesystem::path& path) {
#ifdef _WIN32
  static_cast<void>(path);
  GTEST_SKIP() << "the content is checked; Windows files are not made sparse, so their zero "
                  "stretches take room";
#else
  if (!KeepsHoles(path.parent_path())) {
    GTEST_SKIP() << "the content is checked; the file system of " << path.parent_path()
                 << " keeps no holes";
  }
  EXPECT_LT(AllocatedBytes(path), std::uint64_t{1} << 20) << path;
#endif
}

}  // namespace quindle::testing
