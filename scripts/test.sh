#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite (core, GUI
# offscreen, end-to-end over pseudo-terminals), then the core and simulator tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzz target on a copy of its
# corpus, Release builds with GCC and clang (build only, warnings as errors), then the formatting
# check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVU1_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVU1_CORE_ONLY=ON -DVU1_SANITIZE=ON -DVU1_WERROR=ON \
  >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure

# Ten seconds per fuzz target: the seeds (every valid exchange) and what the fuzzer makes of them.
bash scripts/fuzz.sh --scratch 10

# The builds a user or a packager makes: Release, with GCC and with clang, warnings as errors.
for cxx in g++ clang++; do
  CXX=$cxx cmake -S . -B "build-release-$cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVU1_WERROR=ON \
    >/dev/null
  cmake --build "build-release-$cxx" -j "$jobs"
done

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
echo "all tests passed"
