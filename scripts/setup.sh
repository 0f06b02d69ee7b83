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
# Building and running: the compiler, CMake and Ninja, Qt 6 with its serial port and its German
# texts, libsodium. Their recommendations (systemd, GTK, icon themes, ...) are left out: the tool
# needs none of them, and leaving them out halves what a fresh machine installs before it starts.
packages=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev libgl-dev libsodium-dev
  qt6-translations-l10n)
tests=()
if [ "${1:-}" = "--test" ]; then
  shift
  tests=(libgtest-dev libgmock-dev libbenchmark-dev googletest clang-format clang
    libclang-rt-14-dev g++-mingw-w64-x86-64 mingw-w64 wine wine64 desktop-file-utils appstream
    dpkg-dev file poppler-utils ccache lintian mandoc ser2net nsis qttranslations5-l10n)
fi
tests+=("$@")
# Prints the packages of $@ that are not installed.
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_tests < <(missing "${tests[@]}")
if [ ${#missing_packages[@]} -gt 0 ] || [ ${#missing_tests[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#missing_packages[@]} -gt 0 ]; then
    $sudo apt-get install -y --no-install-recommends "${missing_packages[@]}"
  fi
  # The test tools with what they recommend (wine's fonts and helpers among them).
  if [ ${#missing_tests[@]} -gt 0 ]; then
    $sudo apt-get install -y "${missing_tests[@]}"
  fi
fi
