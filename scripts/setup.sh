#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging Quindle need, with the
# programs that the scripts and tests call (git for the lists of sources, jq for the README's
# example, clang and its sanitizers' runtime for the asan and fuzz builds, lintian for the Debian
# package, NSIS for the Windows installer), and any more that are named as arguments
# (scripts/tidy.sh adds clang-tidy).
# As root it installs what is missing; otherwise it prints the one command to run.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev qt6-svg-dev fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth desktop-file-utils
  git clang-format jq
  clang libclang-rt-14-dev
  go-md2man dpkg-dev file lintian
  mingw-w64 libz-mingw-w64-dev wine64 googletest nsis librsvg2-bin icoutils
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Quindle needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
