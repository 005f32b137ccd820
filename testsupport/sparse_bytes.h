#pragma once

#include <cstddef>
#include <cstdint>

#include "common/io.h"

namespace quindle::testing {

// bytes as one run, from offset 0.
inline SparseBytes WholeContent(const Bytes& bytes) { return {bytes.size(), {{0, bytes}}}; }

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

}  // namespace quindle::testing
