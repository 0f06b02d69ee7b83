#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it; arguments go to vu1tool
# (for example --simulate for a simulated unit).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVU1_TESTS=OFF >/dev/null
cmake --build build --target vu1tool vu1-sim
exec ./build/vu1tool "$@"
