#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, each stage timed: the formatting
# check; the GCC Release build (the build a packager makes, hardened, warnings as errors) with the
# whole suite (core, GUI offscreen, end-to-end over pseudo-terminals and as processes); the Debian
# package from it (built, unpacked, started), checked by lintian, with its manual pages checked by
# mandoc; the whole build and all its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer; the whole tool on Windows (mingw-w64, wine, the installer); a short
# run of each fuzz target on a copy of its corpus; and the clang Release build (build only). Each configuration
# is built once, through ccache where it is installed, so a second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Runs the function named $2 as the stage $1 and prints how long it took.
stage() {
  local start=$SECONDS
  "$2"
  echo "stage $1: $((SECONDS - start)) s"
}

setup() {
  bash scripts/setup.sh --test
  # CMake takes the launcher from the environment for every build folder it configures anew, the
  # fuzz build of scripts/fuzz.sh included. Paths inside the checkout count relative to it, and
  # the folder a debug build runs in does not count, so a clone in another folder (the CI's) gets
  # what was compiled here.
  if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
  fi
}

format() {
  local files
  files=$(git ls-files '*.cpp' '*.h' 2>/dev/null ||
    find src tests bench -name '*.cpp' -o -name '*.h')
  clang-format --dry-run --Werror $files
}

release_gcc() {
  CXX=g++ cmake -S . -B build-release-g++ -G Ninja -DCMAKE_BUILD_TYPE=Release -DVU1_WERROR=ON \
    >/dev/null
  cmake --build build-release-g++ -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir build-release-g++ --output-on-failure
}

# The package from the GCC Release build: its desktop entry and metainfo validated, the package
# built (dependencies from dpkg-shlibdeps), unpacked into a scratch root and the tool started from
# there.
package() {
  desktop-file-validate packaging/de.vu1.vu1tool.desktop
  appstreamcli validate --no-net build-release-g++/packaging/de.vu1.vu1tool.metainfo.xml
  rm -f build-release-g++/vu1tool_*.deb
  (cd build-release-g++ && cpack -G DEB >/dev/null)
  local scratch
  scratch=$(mktemp -d)
  dpkg -x build-release-g++/vu1tool_*.deb "$scratch"
  QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/vu1tool" --help >"$scratch/help.txt"
  grep -q -- '--data-dir' "$scratch/help.txt"
  rm -rf "$scratch"
  echo "package: $(basename build-release-g++/vu1tool_*.deb)," \
    "$(dpkg-deb -f build-release-g++/vu1tool_*.deb Depends)"
}

# Debian's checker: any error or warning fails; the info tags it prints are named with their
# reason in the README's packaging notes.
lintian_check() {
  lintian --display-info --fail-on error,warning build-release-g++/vu1tool_*.deb
}

manual_pages() {
  mandoc -Tlint -W warning build-release-g++/man/*.1
}

# The whole build again under AddressSanitizer and UndefinedBehaviorSanitizer: window, command
# line, host, core and simulated unit, with every test (the programs the process tests start are
# instrumented too). Leaks inside the system's own libraries are not ours (scripts/lsan.supp).
sanitizers() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVU1_SANITIZE=ON -DVU1_WERROR=ON \
    >/dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-asan --output-on-failure
}

# The whole tool on Windows (scripts/windows.sh --test): cross-built with mingw-w64 on the Windows
# SDK's Qt 5, its tests under wine, the programs under wine against the simulated unit (over TCP
# and through a wine COM port), and the installer installed, started and uninstalled silently.
windows() {
  bash scripts/windows.sh --test
}

# Ten seconds per fuzz target: the seeds (every valid exchange) and what the fuzzer makes of them.
fuzz() {
  bash scripts/fuzz.sh --scratch 10
}

# The other compiler a packager may use: the same Release build with clang, built only.
release_clang() {
  CXX=clang++ cmake -S . -B build-release-clang++ -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVU1_WERROR=ON >/dev/null
  cmake --build build-release-clang++ -j "$jobs"
}

total=$SECONDS
stage setup setup
stage format format
stage release-g++ release_gcc
stage package package
stage lintian lintian_check
stage mandoc manual_pages
stage sanitizers sanitizers
stage windows windows
stage fuzz fuzz
stage release-clang++ release_clang
echo "all tests passed in $((SECONDS - total)) s"
