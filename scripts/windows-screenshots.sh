#!/usr/bin/env bash
# Takes screenshots of the viewer's window on Windows, under Wine on a virtual display, at 100 %,
# 150 % and 200 %:  scripts/windows-screenshots.sh [OUTPUT-FOLDER]
#
# Uses quindle.exe of the windows build and the demo data of the default build (building what
# is missing), opens the demo package, selects its first cut-scene and first actor, and writes
# quindle-100.png, quindle-150.png and quindle-200.png (default folder: build/screenshots), and at
# 100 % quindle-form-100.png and quindle-menu-100.png with the actor's edit form and the actors'
# context menu open. Each scale has a Wine prefix of its own, whose "LogPixels" sets Wine's scale.
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$output"

for tool in import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "windows-screenshots: $tool is missing: install the Debian package imagemagick" >&2
    exit 1
  fi
done
if [ ! -e build/windows/CMakeCache.txt ]; then cmake --preset windows >/dev/null; fi
cmake --build --preset windows --target quindle drive_viewer >/dev/null
if [ ! -e build/default/demo/cutseq.pak ]; then
  if [ ! -e build/default/CMakeCache.txt ]; then cmake --preset default >/dev/null; fi
  cmake --build --preset default --target demo_data >/dev/null
fi

wine_run=scripts/wine-run
demo=$(realpath build/default/demo)
for percent in 100 150 200; do
  prefix=build/windows/wine-prefix-screenshot-$percent
  dpi=$((96 * percent / 100))
  # The first run makes the prefix; its scale and the viewer's setting go into its registry.
  "$wine_run" --display "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f >/dev/null
  "$wine_run" --display "$prefix" reg add 'HKLM\Software\Osmarin' /v OrvaneObjIDFile \
    /d "Z:${demo//\//\\}\\Orvane4Objects.dat" /reg:64 /f >/dev/null
  # Wine reads the scale when its server starts: the prefix's programs are ended for it.
  WINEPREFIX=$(realpath "$prefix") "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k || true
  WINEPREFIX=$(realpath "$prefix") "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w || true

  # The window, and at 100 % also the first actor's form (F2) and the actors' context menu
  # over it; each picture from a start of its own.
  shots=("quindle-$percent:")
  if [ "$percent" = 100 ]; then shots+=("quindle-form-$percent:F2" "quindle-menu-$percent:Menu"); fi
  for each in "${shots[@]}"; do
    name=${each%%:*}
    key=${each#*:}
    "$wine_run" --display "$prefix" build/windows/tests/win32/drive_viewer.exe \
      build/windows/win32/quindle.exe "Z:${demo//\//\\}\\cutseq.pak" 0 0 ${key:+"$key"} >/dev/null
    sleep 1
    read -r number _ <"$(realpath "$prefix").display"
    shot=$output/$name.png
    # The desktop window shows only the viewer; the picture is cut to what is not background.
    DISPLAY=:$number import -window root "$shot"
    convert "$shot" -trim +repage "$shot"
    WINEPREFIX=$(realpath "$prefix") "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k || true
    echo "$shot"
  done
done
