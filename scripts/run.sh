#!/usr/bin/env bash
# Sets up and builds Quindle, then starts the viewer on the demo data. The demo has a settings
# store of its own under build/default/demo/, so the user's settings are never read or changed;
# its "OrvaneObjIDFile" names the demo object-ID file, and the viewer starts in the demo folder,
# where its open dialog shows cutseq.pak (choose "Orvane5 CutScene Data" for cutseq.bin).
# Only what the run needs is built: the viewer, cutseq and the demo data (scripts/test.sh
# builds the rest).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The viewer needs a display: run this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target quindle cutseq demo_data

build="$PWD/build/default"
demo="$build/demo"
export XDG_CONFIG_HOME="$demo/config"
"$build/cli/cutseq" settings set-objects-file "$demo/Orvane4Objects.dat" \
  --store "$XDG_CONFIG_HOME/quindle/registry.reg" >/dev/null
cd "$demo"
exec "$build/app/quindle"
