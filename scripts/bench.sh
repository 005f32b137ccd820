#!/usr/bin/env bash
# Builds the benchmarks and runs each; every one prints its ratios and fails when one is over.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
# Each benchmark runs on one core alone, so that moving between cores adds nothing to the noise of
# its measurements: the last of the cores that this process may use (which need not be the
# machine's last, under taskset or in a container).
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
last_range=${allowed##*,}
pin=(taskset -c "${last_range##*-}")
command -v taskset >/dev/null || pin=()
status=0
for bench in build/default/bench/*_bench; do
  echo "== $(basename "$bench")"
  # The repetitions of a benchmark and of its baseline take turns, so that a machine that slows
  # down or speeds up during the run changes both sides of a ratio alike.
  "${pin[@]}" "$bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true ||
    status=1
done
exit $status
