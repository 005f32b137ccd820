#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang and libFuzzer) and runs each for SECONDS (300
# unless given), all at once (a core each, where there are enough), on a copy of its seed files
# in build/fuzz/corpus/<target>; then prints each target's executions per second. Each target's
# output is kept in build/fuzz/<target>.log. An input that breaks a target is kept in
# build/fuzz/findings/<target>/, and the status is 1.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
# Every target has its folder of seed files.
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
fi
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=$PWD/build/fuzz
pids=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  rm -rf "$corpus"
  mkdir -p "$corpus" "$findings"
  cp fuzz/seeds/"$target"/* "$corpus"/
  # Each target runs in the build folder, so that whatever libFuzzer writes where it runs (the
  # logs of its -jobs, an input it keeps) stays out of the repository.
  (cd "$build" && exec "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$build/$target.log" 2>&1) &
  pids+=($!)
done

status=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  ended=0
  wait "${pids[$index]}" || ended=$?
  log=$build/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$ended" -ne 0 ] || [ -z "$rate" ] || [ -n "$(ls -A "$build/findings/$target")" ]; then
    echo "$target: FOUND SOMETHING, see $log and $build/findings/$target/"
    status=1
  else
    echo "$target: $rate executions per second, $runs in all, nothing found"
  fi
done
exit $status
