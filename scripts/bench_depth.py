#!/usr/bin/env python3
"""Time to depth and nodes per second of USI engines in the standard mode.

Each engine searches every position (a line of USI moves from the start position) with
"go depth D" from a fresh "usinewgame" (its table cleared by a new process per engine and
"usinewgame" per position), and the last "info" line of each search gives the nodes and
the time. Prints one line per engine and position, then each engine's totals: nodes,
time, nodes per second and the geometric mean of the time to depth. Node counts do not
depend on the machine's load; times do, so run it on free cores and compare engines in
the same run (the engines alternate position by position).

usage: bench_depth.py --engine NAME=DIR [--engine NAME=DIR ...] --openings FILE
                      [--positions 0,8,16] [--depth 12 | --movetime MS] [--option NAME=VALUE ...]
With --movetime each search runs for that long instead and the figures are the depth reached
and the node rate. Each DIR is an engine folder: its `muravo` and the data files beside it.
"""
import argparse
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import UsiProcess  # noqa: E402


def last_info(lines):
    """(depth, nodes, time ms) of the last info line with all three fields."""
    best = None
    for line in lines:
        words = line.split()
        if not words or words[0] != "info":
            continue
        fields = {}
        for i, w in enumerate(words[:-1]):
            if w in ("depth", "nodes", "time"):
                try:
                    fields[w] = int(words[i + 1])
                except ValueError:
                    pass
        if len(fields) == 3:
            best = (fields["depth"], fields["nodes"], fields["time"])
    return best


def start(folder, options):
    engine = UsiProcess([os.path.join(folder, "muravo")], cwd=folder)
    engine.send("usi")
    engine.expect("usiok", 60)
    for name, value in options:
        engine.send(f"setoption name {name} value {value}")
    engine.send("isready")
    engine.expect("readyok", 120)
    return engine


def main():
    parser = argparse.ArgumentParser(description="Time to depth of standard-mode USI engines.")
    parser.add_argument("--engine", action="append", required=True, help="NAME=DIR")
    parser.add_argument("--openings", required=True)
    parser.add_argument("--positions", default="0,8,16,24,32", help="line numbers (from 0)")
    parser.add_argument("--depth", type=int, default=12)
    parser.add_argument("--movetime", type=int, default=0, help="ms a search instead of a depth")
    parser.add_argument("--option", action="append", default=["USI_OwnBook=false"], help="NAME=VALUE")
    args = parser.parse_args()

    with open(args.openings) as f:
        openings = [line.split() for line in f if line.strip()]
    picks = [int(x) for x in args.positions.split(",")]
    options = [tuple(o.split("=", 1)) for o in args.option]
    engines = []
    for entry in args.engine:
        name, folder = entry.split("=", 1)
        engines.append((name, start(folder, options)))
    totals = {name: [0, 0, 0.0, 0] for name, _ in engines}  # nodes, ms, sum of log(ms), depths
    for p in picks:
        for name, engine in engines:
            engine.send("usinewgame")
            engine.send("position startpos moves " + " ".join(openings[p]))
            engine.send("isready")
            engine.expect("readyok", 60)
            engine.send(f"go movetime {args.movetime}" if args.movetime else f"go depth {args.depth}")
            seen = []
            engine.expect("bestmove", 3600, seen)
            depth, nodes, ms = last_info(seen)
            ms = max(ms, 1)
            totals[name][0] += nodes
            totals[name][1] += ms
            totals[name][2] += math.log(ms)
            totals[name][3] += depth
            print(f"{name} position {p}: depth {depth}, {nodes} nodes, {ms} ms, "
                  f"{nodes * 1000 // ms} nodes/s", flush=True)
    limit = f"movetime {args.movetime}" if args.movetime else f"depth {args.depth}"
    print(f"go {limit} on positions {args.positions} of {args.openings}")
    for name, engine in engines:
        nodes, ms, logs, depths = totals[name]
        reach = (f"mean depth {depths / len(picks):.1f}" if args.movetime else
                 f"time to depth {math.exp(logs / len(picks)):.0f} ms (geometric mean)")
        print(f"{name}: {nodes} nodes, {ms} ms, {nodes * 1000 // max(ms, 1)} nodes/s, {reach}")
        engine.quit()


if __name__ == "__main__":
    main()
