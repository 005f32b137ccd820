/*
 * Runs the registered benchmarks through a console reporter that also collects their times by
 * function name, then divides those times pair by pair for the targets. The reporter must outlive
 * the run, since the ratios are computed from its map afterwards. One failing target sets the
 * status but the rest are still printed.
 */
#include "bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/program_starts.h"

namespace quindle::bench {
namespace {

// Shows the usual console table and keeps each benchmark's real time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as means are skipped, and a failed run leaves no entry, so its target ends
      // as not measured.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // With repetitions the fastest run counts: it is the one least disturbed by the machine.
      const double time = run.GetAdjustedRealTime();
      auto [it, inserted] = times_.emplace(run.run_name.function_name, time);
      if (!inserted && time < it->second) it->second = time;
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int RunAndReportRatios(int argc, char** argv, const std::vector<RatioTarget>& targets) {
  benchmark::Initialize(&argc, argv);
  // Status 2 keeps a bad command line apart from a missed bound.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  int status = 0;
  std::printf("\n");
  for (const RatioTarget& target : targets) {
    const auto measured = reporter.times().find(target.measured);
    const auto baseline = reporter.times().find(target.baseline);
    if (measured == reporter.times().end() || baseline == reporter.times().end() ||
        baseline->second <= 0) {
      std::printf("%s: not measured\n", target.title.c_str());
      status = 1;
      continue;
    }
    // Times are in each benchmark's own unit, so both must share one: 3 ms over 2 ms gives 1.500.
    const double ratio = measured->second / baseline->second;
    if (!target.bound) {
      std::printf("%s: ratio %.3f (for information)\n", target.title.c_str(), ratio);
      continue;
    }
    if (!ReportRatio(target.title, ratio, *target.bound)) status = 1;
  }
  return status;
}

}  // namespace quindle::bench
