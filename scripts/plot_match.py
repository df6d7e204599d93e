#!/usr/bin/env python3
"""Draws a match's running Elo difference, with its 95% interval, as a PNG.

Reads the game record that `match.py --pgn-like FILE` writes (one game a line: the result
for black, the opening, black's name, white's name, ...) in the order the games ended,
and draws, after each game, the Elo estimate of ENGINE (default: black in the first game)
and the interval `match.py` prints. Needs gnuplot (Debian package gnuplot-nox).

    plot_match.py RECORD.txt OUT.png [--engine NAME] [--title TEXT]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import elo_interval  # noqa: E402


def running(path, engine):
    """[(games, wins, losses, draws, elo, low, high)] after each game, and the two names."""
    rows, names, w, l_, d = [], None, 0, 0, 0
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 4 or parts[0] not in ("1", "-1", "0"):
                continue
            result, black, white = int(parts[0]), parts[2], parts[3]
            if names is None:
                names = (engine or black, white if (engine or black) == black else black)
            if names[0] not in (black, white):
                raise SystemExit(f"{path}: {names[0]} plays no part in: {black} - {white}")
            mine = result if black == names[0] else -result
            w, l_, d = w + (mine == 1), l_ + (mine == -1), d + (mine == 0)
            rows.append((w + l_ + d, w, l_, d) + elo_interval(w, l_, d))
    if not rows:
        raise SystemExit(f"{path}: no games")
    return rows, names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("record")
    ap.add_argument("out")
    ap.add_argument("--engine")
    ap.add_argument("--title")
    args = ap.parse_args()
    if not shutil.which("gnuplot"):
        sys.exit("plot_match.py: gnuplot is not installed (apt-get install gnuplot-nox)")
    rows, names = running(args.record, args.engine)
    n, w, l_, d, elo, low, high = rows[-1]
    title = args.title or f"{names[0]} vs {names[1]}"
    title += f": {n} games, +{w} -{l_} ={d}, Elo {elo:+.0f} ({low:+.0f} .. {high:+.0f})"
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as data:
        for row in rows:
            data.write(" ".join(f"{x:.1f}" if isinstance(x, float) else str(x) for x in row) + "\n")
    script = f"""
set terminal png size 900,560
set output '{args.out}'
set title "{title}"
set xlabel 'games'
set ylabel 'Elo difference for {names[0]}'
set grid
set key top right
set yrange [-600:600]
plot '{data.name}' using 1:6:7 with filledcurves fillcolor rgb '#c8d8f0' title '95% interval', \\
     '' using 1:5 with lines linewidth 2 linecolor rgb '#1f4e9c' title 'Elo', \\
     0 with lines linecolor rgb '#808080' notitle
"""
    try:
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
    finally:
        os.remove(data.name)
    print(f"wrote {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
