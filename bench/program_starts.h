#pragma once

// What the benchmarks share that start programs of their own and time each start: the number of
// rounds from their command line, the median of the times, and the line that reports a ratio.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quindle::bench {

inline constexpr int kDefaultRounds = 15;

// The rounds of starts that --rounds=N asks for, at least one; kDefaultRounds without it. Other
// options are ignored.
inline int RoundsFrom(int argc, char** argv) {
  constexpr std::string_view kRoundsOption = "--rounds=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kRoundsOption)) {
      return std::max(1, std::atoi(argv[i] + kRoundsOption.size()));
    }
  }
  return kDefaultRounds;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints a target's ratio and whether it is within bound, as every benchmark does; true when it
// is.
inline bool ReportRatio(std::string_view title, double ratio, double bound) {
  const bool within = ratio <= bound;
  std::printf("%.*s: ratio %.3f (at most %.2f) %s\n", static_cast<int>(title.size()), title.data(),
              ratio, bound, within ? "ok" : "OVER");
  return within;
}

}  // namespace quindle::bench
