#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every C++ source that the default build compiles,
# with its compile database. Prints the findings; the status is 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang-tidy
cmake --preset default >/dev/null
# The window's sources include files that moc generates during the build.
cmake --build --preset default -j "$(nproc)"
# clang-tidy reads a database of its own: one entry for each source, since it checks a source
# once for each entry that names it (sources that two programs compile alike, such as the fuzz
# targets' replay), and without the precompiled headers, which are g++'s and which clang cannot
# read.
mkdir -p build/default/tidy
awk '
  /^\{$/ { entry = ""; next }
  /^ *"file": / { file = $0; sub(/^ *"file": "/, "", file); sub(/",?$/, "", file) }
  /^ *"command": / { gsub(/ -Winvalid-pch -include [^ ]*cmake_pch\.hxx/, "") }
  /^\},?$/ {
    if (!(file in seen)) printf "%s{\n%s}", (count++ ? ",\n" : "[\n"), entry
    seen[file] = 1
    next
  }
  /^[][]$/ { next }
  { entry = entry $0 "\n" }
  END { print "\n]" }' build/default/compile_commands.json >build/default/tidy/compile_commands.json
# The sources this build compiles: the other platform's sources are left to its own build. Sources
# that the build compiles together in a unity file are checked in it, as they are compiled.
compiled=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/default/tidy/compile_commands.json)
# The unity files, the longest to check, go first, so that no core is left with one at the end.
{
  grep '/Unity/unity_[^/]*$' <<<"$compiled" | tr '\n' '\0'
  git ls-files -- '*.cpp' | while read -r file; do
    if grep -qxF "$PWD/$file" <<<"$compiled"; then printf '%s\0' "$file"; fi
  done
} |
  xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build/default/tidy --quiet 2>/dev/null |
  tee build/default/tidy.txt
# A source that clang-tidy cannot compile is a finding too.
! grep -qE ': (warning|error): ' build/default/tidy.txt
