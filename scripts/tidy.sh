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
compiled=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/default/compile_commands.json)
git ls-files -- '*.cpp' | while read -r file; do
  if grep -qxF "$PWD/$file" <<<"$compiled"; then printf '%s\0' "$file"; fi
done |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet 2>/dev/null |
  tee build/default/tidy.txt
! grep -q ': warning: ' build/default/tidy.txt
