#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and libFuzzer (AddressSanitizer and UBSan) and fuzzes each one
# for a set time, starting from the committed corpus. Crashes land in build/fuzz/crashes/<harness>/.
#   bash fuzz/run.sh [SECONDS_PER_HARNESS]        (default 60; JOBS=N limits the build)
set -uo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
HARNESSES="GridText SavedRecord OptionString ProtocolLines"

if ! command -v clang++ >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get install -y clang || { echo "fuzz: clang is needed (apt-get install clang)"; exit 1; }
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELLORIA_FUZZ=ON -DPELLORIA_TESTS=OFF -DPELLORIA_BENCH=OFF >/dev/null || exit 1
targets=""; for h in $HARNESSES; do targets="$targets Fuzz$h"; done
cmake --build build/fuzz -j "${JOBS:-$(nproc)}" --target $targets || exit 1

export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_AUDIODRIVER=dummy
status=0
printf '%-14s %12s %8s\n' harness runs crashes > build/fuzz/summary.txt
for h in $HARNESSES; do
  mkdir -p "build/fuzz/corpus/$h" "build/fuzz/crashes/$h"
  "build/fuzz/fuzz/Fuzz$h" "build/fuzz/corpus/$h" "fuzz/corpus/$h" -max_total_time="$SECONDS_EACH" \
    -rss_limit_mb=2048 -artifact_prefix="build/fuzz/crashes/$h/" -print_final_stats=1 \
    > "build/fuzz/$h.log" 2>&1 || status=1
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$h.log" | grep -o '[0-9]*$' || echo 0)
  crashes=$(find "build/fuzz/crashes/$h" -type f | wc -l)
  printf '%-14s %12s %8s\n' "$h" "${runs:-0}" "$crashes" >> build/fuzz/summary.txt
done
cat build/fuzz/summary.txt
exit $status
