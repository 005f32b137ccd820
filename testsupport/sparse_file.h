#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "common/io.h"
#include "testsupport/files.h"
#include "testsupport/sparse_bytes.h"

namespace quindle::testing {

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
