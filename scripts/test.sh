#!/usr/bin/env bash
# Builds everything (release, with tests) and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test
export SDL_AUDIODRIVER=dummy
cd build/test
ctest --output-on-failure -j "$(nproc)" --timeout 600
