#!/usr/bin/env bash
# Builds the benchmarks and runs each; every one prints its ratios and fails when one is over.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
status=0
for bench in build/default/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" --benchmark_repetitions=5 || status=1
done
exit $status
