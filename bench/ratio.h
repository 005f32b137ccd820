#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quindle::bench {

// A speed target: the time of one benchmark divided by the time of its baseline, both measured
// in the same run, must stay at or below bound. Without a bound the ratio is shown for
// information only.
struct RatioTarget {
  std::string title;
  std::string measured;  // benchmark name as registered
  std::string baseline;
  std::optional<double> bound;
};

// Runs the registered benchmarks, then prints each target's ratio. Returns 0 when every ratio
// is within its bound and 1 otherwise (or when a named benchmark did not run).
int RunAndReportRatios(int argc, char** argv, const std::vector<RatioTarget>& targets);

}  // namespace quindle::bench
