#!/usr/bin/env bash
# Builds the benchmarks and runs each; every one prints its ratios and fails when one is over.
#
#   scripts/bench.sh           the benchmarks of the default build
#   scripts/bench.sh windows   quindle.exe's start-up against a bare Win32 program's, built by the
#                              windows preset and run under Wine on a virtual display
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 1 ] || { [ $# -eq 1 ] && [ "$1" != windows ]; }; then
  echo "usage: scripts/bench.sh [windows]" >&2
  exit 2
fi
scripts/setup.sh
# Each benchmark runs on one core alone, so that moving between cores adds nothing to the noise of
# its measurements: the last of the cores that this process may use (which need not be the
# machine's last, under taskset or in a container).
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
last_range=${allowed##*,}
pin=(taskset -c "${last_range##*-}")
command -v taskset >/dev/null || pin=()

if [ "${1:-}" = windows ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target win32_startup_bench
  # A Wine prefix of the benchmark's own, whose Wine server, system processes and display start
  # on the benchmark's core with it, and all end after it.
  prefix=build/windows/wine-prefix-bench
  echo "== win32_startup_bench"
  status=0
  # Wine says on its standard error, each time the open dialog lists the drives, that it may not
  # read the label of the drive of the root folder; nothing else of what it says is dropped.
  { "${pin[@]}" scripts/wine-run --display "$prefix" build/windows/bench/win32_startup_bench.exe \
    2>&1 1>&3 | { grep -vF 'FS volume label and serial are not available' || true; } >&2; } 3>&1 ||
    status=1
  scripts/wine-end "$prefix" || status=1
  exit $status
fi

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
status=0
for bench in build/default/bench/*_bench; do
  echo "== $(basename "$bench")"
  # The repetitions of a benchmark and of its baseline take turns, so that a machine that slows
  # down or speeds up during the run changes both sides of a ratio alike.
  "${pin[@]}" "$bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true ||
    status=1
done
exit $status
