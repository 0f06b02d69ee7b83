#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite (core, GUI
# offscreen, end-to-end over pseudo-terminals), then the whole build and all its tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the core's tests on Windows (mingw-w64 and
# wine), a short run of each fuzz target on a copy of its corpus, Release builds with GCC and clang
# (build only, warnings as errors), the Debian package (built, unpacked, started), then the
# formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVU1_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure

# The whole build again under AddressSanitizer and UndefinedBehaviorSanitizer: window, command
# line, host, core and simulated unit, with every test (the programs the process tests start are
# instrumented too). Leaks inside the system's own libraries are not ours (scripts/lsan.supp).
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVU1_SANITIZE=ON -DVU1_WERROR=ON \
  >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan --output-on-failure

# The core and its tests on Windows: cross-built with mingw-w64 (posix threads, -static) and run
# under wine in a wine prefix of the build folder's own. Prints the test run's closing line and
# the stage's time.
windows_start=$SECONDS
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVU1_WERROR=ON >/dev/null
cmake --build build-windows -j "$jobs"
if ! ctest --test-dir build-windows -V >build-windows/wine-tests.log 2>&1; then
  cat build-windows/wine-tests.log
  exit 1
fi
echo "Windows (wine): $(grep -o '\[  PASSED  \].*' build-windows/wine-tests.log | tail -n 1)" \
  "in $((SECONDS - windows_start)) s"

# Ten seconds per fuzz target: the seeds (every valid exchange) and what the fuzzer makes of them.
bash scripts/fuzz.sh --scratch 10

# The builds a user or a packager makes: Release, with GCC and with clang, warnings as errors.
for cxx in g++ clang++; do
  CXX=$cxx cmake -S . -B "build-release-$cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVU1_WERROR=ON \
    >/dev/null
  cmake --build "build-release-$cxx" -j "$jobs"
done

# The Debian package from the GCC Release build: its desktop entry and metainfo validated, the
# package built (dependencies from dpkg-shlibdeps), unpacked into a scratch root and the tool
# started from there.
desktop-file-validate packaging/de.vu1.vu1tool.desktop
appstreamcli validate --no-net packaging/de.vu1.vu1tool.metainfo.xml
rm -f build-release-g++/vu1tool_*.deb
(cd build-release-g++ && cpack -G DEB >/dev/null)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x build-release-g++/vu1tool_*.deb "$scratch"
QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/vu1tool" --help >"$scratch/help.txt"
grep -q -- '--data-dir' "$scratch/help.txt"
echo "package: $(basename build-release-g++/vu1tool_*.deb)," \
  "$(dpkg-deb -f build-release-g++/vu1tool_*.deb Depends)"

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
echo "all tests passed"
