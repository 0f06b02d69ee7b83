#!/usr/bin/env bash
# Installs the Debian packages the tool needs to build and run, those that are missing only.
# Packages named as arguments are installed beside them (scripts/screenshots.sh: xvfb xauth).
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libgl-dev libgtest-dev
  libgmock-dev libbenchmark-dev clang-format libsodium-dev clang libclang-rt-14-dev googletest
  g++-mingw-w64-x86-64 mingw-w64 wine wine64 desktop-file-utils appstream dpkg-dev file
  poppler-utils ccache lintian mandoc qt6-translations-l10n ser2net "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
