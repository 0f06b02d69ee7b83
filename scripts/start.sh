#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it; arguments go to vu1tool
# (for example --simulate for a simulated unit). The build is the optimised one without debug
# information, with each library's big headers precompiled, so a fresh machine shows the window
# soon; scripts/test.sh builds its own configurations beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVU1_TESTS=OFF -DVU1_PCH=ON >/dev/null
cmake --build build --target vu1tool vu1-sim
exec ./build/vu1tool "$@"
