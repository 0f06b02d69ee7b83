#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for SECONDS (0: no time limit), one process at a time, on its corpus
# fuzz/corpus/TARGET/; the receive target runs a second time with the tool's files on the disk
# instead of in memory. The seeds (seed-*.bin, every valid exchange) are written afresh first.
# Inputs that reach new code are merged back into fuzz/corpus/TARGET/; with --scratch the run
# works on a copy and leaves the tree as it is (the test command). A finding stops the run with
# its input in build-fuzz/findings/. Arguments after -- go to libFuzzer (e.g. -runs=10000000).
#
#   bash scripts/fuzz.sh [--scratch] [--target NAME] [SECONDS] [-- LIBFUZZER_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=0
targets=(receive_fuzzer file_reader_fuzzer telnet_fuzzer)
seconds=60
while [ $# -gt 0 ]; do
  case "$1" in
    --scratch) scratch=1 ;;
    --target) targets=("$2"); shift ;;
    --) shift; break ;;
    *) seconds="$1" ;;
  esac
  shift
done

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVU1_FUZZ=ON -DVU1_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

work=build-fuzz/corpus
rm -rf "$work"
mkdir -p "$work" build-fuzz/findings
if [ "$scratch" -eq 0 ]; then
  ./build-fuzz/fuzz/fuzz_seeds fuzz/corpus
  cp -r fuzz/corpus/. "$work"/
else
  cp -r fuzz/corpus/. "$work"/
  ./build-fuzz/fuzz/fuzz_seeds "$work"
fi

# Runs target $1 for the given seconds on its corpus; the environment of the call reaches it.
# Inputs up to 64 KiB hold every seed (a result file is 43 KB); an input that makes the process
# grow past 512 MB, or asks for that much at once, is a finding like any crash.
run_target() {
  local target=$1 label=$2
  echo "== $label: ${seconds}s"
  set +e
  # ASan's quarantine of freed memory (256 MB by default) would count against the limit.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32 \
    ./build-fuzz/fuzz/"$target" -max_len=65536 -rss_limit_mb=512 -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- "${libfuzzer_args[@]}" \
    "$work/$target" 2>&1 |
    grep -vE '^(#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)[[:space:]]|"|###### )'
  local status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "$label found a fault: input in build-fuzz/findings/" >&2
    exit "$status"
  fi
}
libfuzzer_args=("$@")

for target in "${targets[@]}"; do
  run_target "$target" "$target"
  if [ "$target" = receive_fuzzer ]; then
    # Once more with the tool's files on the disk: the disk store's own paths (flush after every
    # chunk, reading back a capture) under the same inputs.
    disk=$(mktemp -d)
    VU1_FUZZ_DATA_DIR=$disk run_target receive_fuzzer "receive_fuzzer (files on disk)"
    rm -rf "$disk"
  fi
  if [ "$scratch" -eq 0 ]; then
    ./build-fuzz/fuzz/"$target" -merge=1 -max_len=65536 fuzz/corpus/"$target" "$work/$target" \
      >/dev/null 2>&1
  fi
done
echo "fuzzing passed"
