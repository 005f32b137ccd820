#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every C++ source that the default build compiles,
# with its compile database. Prints the findings; the status is 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang-tidy
cmake --preset default >/dev/null
# The window's sources include files that moc generates during the build.
cmake --build --preset default -j "$(nproc)"
# The sources this build compiles: the other platform's sources are left to its own build.
# Sources that the build compiles together as one unity file are checked one by one, each with
# the flags that clang-tidy takes from its target's other sources.
compiled=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/default/compile_commands.json)
unity_files=$(grep '/Unity/unity_[^/]*$' <<<"$compiled" || true)
if [ -n "$unity_files" ]; then
  compiled+=$'\n'$(xargs -d '\n' sed -n 's/^#include "\(.*\)"$/\1/p' <<<"$unity_files")
fi
git ls-files -- '*.cpp' | while read -r file; do
  if grep -qxF "$PWD/$file" <<<"$compiled"; then printf '%s\0' "$file"; fi
done |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet 2>/dev/null |
  tee build/default/tidy.txt
# A source that clang-tidy cannot compile is a finding too.
! grep -qE ': (warning|error): ' build/default/tidy.txt
