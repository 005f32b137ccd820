#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every C++ source of the project, with the
# compile database of the default build. Prints the findings; the status is 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang-tidy
cmake --preset default >/dev/null
# The window's sources include files that moc generates during the build.
cmake --build --preset default -j "$(nproc)"
git ls-files -z -- '*.cpp' |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet 2>/dev/null |
  tee build/default/tidy.txt
! grep -q ': warning: ' build/default/tidy.txt
