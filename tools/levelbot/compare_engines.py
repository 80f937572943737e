#!/usr/bin/env python3
"""Per pack, the level bot's results with the ball solver against two Box2D seeds.

    compare_engines.py BOX2D_SEED_A.jsonl BOX2D_SEED_B.jsonl BALLS.jsonl [BALLS_SEED_B.jsonl]

For each pack of 100 levels: the casual win rate, the skilled player's wins, and shots to win (mean
turns of the won games, casual and skilled). A figure is "in" when the ball solver's value is no
further from the mean of the two Box2D seeds than those seeds are from each other.
"""
import json
import sys


def load(path):
    levels = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                r = json.loads(line)
                levels[r["level"]] = r
    return levels


def pack_figures(levels, pack):
    rows = [levels[i] for i in range(pack * 100, pack * 100 + 100) if i in levels]
    if not rows:
        return None
    casual_games = [g for r in rows for g in r["casual"]]
    won = [g for g in casual_games if g["won"]]
    skilled_won = [r["skilled"] for r in rows if r["skilled"]["won"]]
    return {
        "casual win rate": sum(g["won"] for g in casual_games) / len(casual_games),
        "skilled wins": len(skilled_won),
        "casual shots to win": sum(g["turns"] for g in won) / len(won) if won else 0,
        "skilled shots to win": sum(s["turns"] for s in skilled_won) / len(skilled_won) if skilled_won else 0,
    }


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    a, b, balls = (load(p) for p in sys.argv[1:4])
    packs = max(max(a), max(b), max(balls)) // 100 + 1
    out_of_spread = []
    print("| pack | figure | box2d A | box2d B | spread | balls | off the box2d mean | in |")
    print("|---|---|---|---|---|---|---|---|")
    for pack in range(packs):
        fa, fb, fc = pack_figures(a, pack), pack_figures(b, pack), pack_figures(balls, pack)
        if not (fa and fb and fc):
            continue
        for key in fa:
            spread = abs(fa[key] - fb[key])
            off = abs(fc[key] - (fa[key] + fb[key]) / 2)
            ok = off <= spread + 1e-9
            if not ok:
                out_of_spread.append((pack, key))
            print(f"| {pack} | {key} | {fa[key]:.3f} | {fb[key]:.3f} | {spread:.3f} | {fc[key]:.3f} | {off:.3f} | {'yes' if ok else 'no'} |")
    print()
    print("outside the spread:", ", ".join(f"pack {p} {k}" for p, k in out_of_spread) or "none")
    return 0


if __name__ == "__main__":
    sys.exit(main())
