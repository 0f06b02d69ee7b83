#!/usr/bin/env bash
# Installs the Debian packages that are missing, those only:
#   bash scripts/setup.sh               what building and running the tool need (scripts/start.sh)
#   bash scripts/setup.sh --test        and what the test command needs (scripts/test.sh): the test
#                                       and benchmark libraries, clang, the Windows cross build,
#                                       wine and the Windows installer's nsis and Qt 5 German texts,
#                                       the packaging checkers, ser2net, ccache
# Packages named as further arguments are installed beside them (scripts/screenshots.sh: xvfb
# xauth).
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libgl-dev libsodium-dev)
if [ "${1:-}" = "--test" ]; then
  shift
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev googletest clang-format clang
    libclang-rt-14-dev g++-mingw-w64-x86-64 mingw-w64 wine wine64 desktop-file-utils appstream
    dpkg-dev file poppler-utils ccache lintian mandoc qt6-translations-l10n ser2net nsis
    qttranslations5-l10n)
fi
packages+=("$@")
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
