#!/usr/bin/env bash
# Builds everything (release, with tests) and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test
export SDL_AUDIODRIVER=dummy
cd build/test
ctest --output-on-failure -j "$(nproc)" --timeout 600

# The web build (its libraries come from a cached prefix, see scripts/web-deps.sh) played in headless
# Chromium with a phone's viewport and touch; fixed runs recorded under node are held to the desktop's.
# PELLORIA_SKIP_WEB=1 skips it on a quick local run.
if [ "${PELLORIA_SKIP_WEB:-0}" != 1 ]; then
  cd "$ROOT"
  bash scripts/web.sh --build-only
  bash tests/web/run.sh build/web/dist
  bash tests/web/same-game.sh
fi

# The same suite again under AddressSanitizer and UBSan (the asan preset; leaks inside third-party
# libraries are suppressed by scripts/lsan.supp). PELLORIA_SKIP_ASAN=1 skips it on a quick local run.
if [ "${PELLORIA_SKIP_ASAN:-0}" != 1 ]; then
  cd "$ROOT"
  cmake --preset asan
  cmake --build --preset asan
  # The real-window click and still-window tests wait bounded wall-clock times that the sanitized game
  # (which unwinds every allocation fully, see scripts/lsan.supp) does not meet on a small machine; the
  # still-window game does not even get a frame out: that full unwind, called from malloc while Mesa's
  # JIT registers its frames with libgcc, deadlocks on libgcc's frame lock as the window is made. Both
  # run in the release pass above.
  ctest --preset asan -j "$(nproc)" --timeout 900 \
    -E '^(Window\.XdotoolClickPressesAButton|StillWindow\.AStillHomePresentsAHandfulOfFramesAndAClickRedraws)$'
fi
