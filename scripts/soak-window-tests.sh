#!/usr/bin/env bash
# Runs the real-window tests (Xvfb) N times in a row while busy loops keep LOAD cores busy, and stops
# at the first failure. Usage: bash scripts/soak-window-tests.sh [BUILD_DIR] [N] [LOAD]
# (defaults: build/test, 20, the number of cores). Not part of scripts/test.sh: it takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/test}
N=${2:-20}
LOAD=${3:-$(nproc)}
pids=()
cleanup() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq "$LOAD"); do
  ( while :; do :; done ) &
  pids+=($!)
done
cd "$BUILD"
SDL_AUDIODRIVER=dummy ctest -R '^(Window|StillWindow|RenderWindow|RenderCacheWindow)\.' \
  --repeat until-fail:"$N" --output-on-failure --timeout 600
