#!/usr/bin/env bash
# Plays the same level turn with two builds, one after the other, several times, and prints each
# run and the medians: bench/compare_turn.sh OLD_BUILD_DIR NEW_BUILD_DIR [runs] [bench_level_turn options]
# Each build directory needs bench_level_turn (bench/level_turn.cpp and bench/LevelPlay.h build on
# older trees too: copy them into the old tree's bench/ folder and build that target there).
set -euo pipefail
old="$1/bench_level_turn"
new="$2/bench_level_turn"
runs="${3:-5}"
shift 3 || shift $#
for bin in "$old" "$new"; do
  [[ -x "$bin" ]] || { echo "no $bin" >&2; exit 1; }
done
declare -a oldTurn oldHeavy newTurn newHeavy
for ((i = 0; i < runs; i++)); do
  for side in old new; do
    bin="$old"; [[ $side == new ]] && bin="$new"
    line=$("$bin" "$@" 2>/dev/null)
    echo "$side: $line"
    turn=$(sed -E 's/.*s, ([0-9]+)x real time; heaviest.*/\1/' <<<"$line")
    heavy=$(sed -E 's/.*heaviest [0-9]+ frames [0-9.]+ s, ([0-9]+)x real time.*/\1/' <<<"$line")
    if [[ $side == old ]]; then oldTurn+=("$turn"); oldHeavy+=("$heavy"); else newTurn+=("$turn"); newHeavy+=("$heavy"); fi
  done
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ot=$(median "${oldTurn[@]}"); oh=$(median "${oldHeavy[@]}")
nt=$(median "${newTurn[@]}"); nh=$(median "${newHeavy[@]}")
echo "medians of $runs runs: old whole turn ${ot}x, heaviest ${oh}x; new whole turn ${nt}x, heaviest ${nh}x real time"
awk -v a="$oh" -v b="$nh" -v c="$ot" -v d="$nt" 'BEGIN {printf "new/old: heaviest frames %.2fx faster, whole turn %.2fx faster\n", b/a, d/c}'
