#!/usr/bin/env python3
"""Makes data/mate_bench_play.txt: mate-benchmark positions from our refereed match
games (docs/matches/*.txt), labelled by libosl's solver (muravo-mate-oracle).

Games that ended by mate or resignation give positions with the winner to move some
plies before the end: mate games 1, 3, ... 21 plies back, resigned games 1, 3, 5 or 7,
one position per game, the distance cycling from game to game so that every length is
represented. The oracle solves each with a generous budget; those it proves mate or
no mate are kept with its result, at most MAX of them, the rest are left out.

    scripts/make_mate_play.py [--ms 10000] [--max 150] [--out data/mate_bench_play.txt]
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

MATE_BACK = [1, 3, 5, 7, 9, 11, 13, 15, 17, 21]
RESIGN_BACK = [1, 3, 5, 7]


def candidates(stride):
    """(moves, note) of the chosen positions, in file and game order, without repeats."""
    seen = set()
    out = []
    counters = {"mate": 0, "resign": 0}
    for path in sorted(glob.glob("docs/matches/*.txt")):
        name = os.path.basename(path)[:-4]
        game = 0
        for line in open(path):
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 6:
                continue
            game += 1
            result, moves, reason = fields[0], fields[4].split(), fields[5]
            if reason not in counters or result not in ("1", "-1"):
                continue
            counters[reason] += 1
            if counters[reason] % stride[reason]:
                continue
            winner = 0 if result == "1" else 1
            backs = MATE_BACK if reason == "mate" else RESIGN_BACK
            back = backs[(counters[reason] // stride[reason]) % len(backs)]
            ply = len(moves) - back
            if ply < 1 or ply % 2 != winner:
                continue
            key = " ".join(moves[:ply])
            if key in seen:
                continue
            seen.add(key)
            out.append((key, f"{name} game {game}, {back} plies before the {reason}"))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ms", type=int, default=10000)
    ap.add_argument("--max", type=int, default=150)
    ap.add_argument("--mate-stride", type=int, default=2, help="every Nth mate game")
    ap.add_argument("--resign-stride", type=int, default=4, help="every Nth resigned game")
    ap.add_argument("--oracle", default="build/muravo-mate-oracle")
    ap.add_argument("--out", default="data/mate_bench_play.txt")
    args = ap.parse_args()
    chosen = candidates({"mate": args.mate_stride, "resign": args.resign_stride})
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for moves, _ in chosen:
            f.write(f"startpos moves {moves}\n")
        batch = f.name
    print(f"{len(chosen)} candidates; the oracle takes up to {args.ms} ms each", file=sys.stderr)
    run = subprocess.run([args.oracle, "--ms", str(args.ms), "--file", batch], capture_output=True, text=True)
    os.unlink(batch)
    if run.returncode != 0:
        sys.exit(f"oracle failed ({run.returncode}): {run.stderr}")
    labels = {}
    for line in run.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) >= 5 and parts[0].isdigit():
            labels[int(parts[0])] = parts[1]
    kept = [(moves, labels[i + 1], note) for i, (moves, note) in enumerate(chosen)
            if labels.get(i + 1, "unknown") != "unknown"]
    if len(kept) > args.max:
        # Two thirds mates, the rest no-mate positions (or more mates when those run short),
        # each evenly spread over the games.
        def spread(items, n):
            n = min(n, len(items))
            return [items[int(i * len(items) / n)] for i in range(n)]
        mates = [k for k in kept if k[1] != "nomate"]
        others = [k for k in kept if k[1] == "nomate"]
        chosen_others = spread(others, args.max - min(len(mates), args.max * 2 // 3))
        keep = {id(k) for k in spread(mates, args.max - len(chosen_others)) + chosen_others}
        kept = [k for k in kept if id(k) in keep]
    with open(args.out, "w") as out:
        out.write("# Mate positions from our refereed match games (docs/matches/*.txt) that ended by mate or\n"
                  "# resignation: the winner to move 1 to 21 plies before the end, one position per game.\n"
                  f"# Labels by libosl's solver (muravo-mate-oracle --ms {args.ms}): \"mate N\" = the length of\n"
                  "# its line, \"nomate\" = no mate by checks; positions it left unsolved are left out.\n"
                  "# Made by scripts/make_mate_play.py. Read by: muravo-tools mate --file FILE\n")
        for moves, label, note in kept:
            out.write(f"startpos moves {moves} # {label} ({note})\n")
    print(f"{len(kept)} positions written to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
