#!/usr/bin/env bash
# Sets up and builds Quindle, then lists the demo table with its object names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
build/default/cli/cutseq list build/default/demo/cutseq.bin \
  --objects build/default/demo/Orvane4Objects.dat
