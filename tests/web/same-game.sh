#!/usr/bin/env bash
# The browser build plays the same game as the desktop, to the bit: fixed runs of a few levels, with
# both physics engines, recorded by bench_record_outcome natively and as WebAssembly under node, must
# print the same records. Needs the desktop build in build/test and a configured build/web.
#
#   bash tests/web/same-game.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
NATIVE=$ROOT/build/test/bench_record_outcome
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --build "$ROOT/build/test" --target bench_record_outcome >/dev/null
cmake --build "$ROOT/build/web" --target bench_record_outcome >/dev/null
cd "$ROOT/build/web"  # the preloaded data file is found from here
failed=0
for physics in balls box2d; do
  for run in "1 7 80 60 120" "120 3 95 110" "880 7 100 70"; do
    # shellcheck disable=SC2086
    if ! diff <("$NATIVE" --physics $physics $run) <(node bench_record_outcome.js --physics $physics $run) >/dev/null; then
      echo "FAIL $physics level ${run%% *}: the web build's record differs from the desktop's" >&2
      failed=1
    else
      echo "ok   $physics level ${run%% *}: the same record on the desktop and the web"
    fi
  done
done
exit $failed
