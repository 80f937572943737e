#!/usr/bin/env bash
# Builds the game (release) and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLORIA_TESTS=OFF -DPELLORIA_BENCH=OFF
cmake --build build/release --target pelloria
exec ./build/release/pelloria "$@"
