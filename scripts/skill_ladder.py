#!/usr/bin/env python3
"""Calibrates Muravo's SkillLevel against Fairy-Stockfish's "Skill Level".

For each pairing OURS:FAIRY, plays a match.py match (both colours of each opening) of
Muravo in the standard USI mode at SkillLevel OURS against Fairy-Stockfish at Skill Level
FAIRY (one thread), then prints a Markdown table: the pairing, the result from Muravo's
side with its Elo interval, and each side's average time a move. Each match's full
summary and games are kept in OUT (PAIRING.txt, PAIRING.games).

usage: skill_ladder.py --dir ENGINE_DIR --pairs 0:0,5:2,... --openings FILE --out OUT
                       [--games 20] [--tc byoyomi=200] [--concurrency 2]
                       [--fairy /usr/games/fairy-stockfish] [--tools build/muravo-tools]
ENGINE_DIR holds `muravo` and its data (fv.bin, param.h_, hashv.bin, setting.txt
selecting the standard mode). Pairings may run again: a pairing whose summary is in OUT
already is read, not played.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESULT = re.compile(r"^\S+ vs \S+: (\d+) games, \+(\d+) -(\d+) =(\d+)$")
ELO = re.compile(r"^score ([\d.]+)% for \S+; Elo ([+-]\d+) \(95% ([+-]\d+) \.\. ([+-]\d+)\)$")
SIDE = re.compile(r"^(\S+): faults illegal (\d+), crash (\d+), time (\d+), protocol (\d+);.*average (\d+) ms over")


def parse_summary(text):
    """The figures of a match.py summary: games, wins, losses, draws, score, Elo and its
    interval, and per side (ours, Fairy's) the faults and the average ms a move."""
    figures = {"sides": []}
    for line in text.splitlines():
        if m := RESULT.match(line):
            figures["games"], figures["wins"], figures["losses"], figures["draws"] = map(int, m.groups())
        elif m := ELO.match(line):
            figures["score"] = float(m.group(1))
            figures["elo"], figures["low"], figures["high"] = (int(g) for g in m.groups()[1:])
        elif m := SIDE.match(line):
            faults = sum(int(g) for g in m.groups()[1:5])
            figures["sides"].append({"faults": faults, "average_ms": int(m.group(6))})
    if "games" not in figures or "score" not in figures or len(figures["sides"]) != 2:
        raise ValueError("not a match.py summary")
    return figures


def table(rows):
    """The Markdown table of (ours, fairy, figures) rows."""
    out = ["| SkillLevel | Fairy Skill Level | games | +W -L =D | score | Elo (95%) | ours ms/move | Fairy ms/move | faults |",
           "| ---: | ---: | ---: | :--- | ---: | :--- | ---: | ---: | ---: |"]
    for ours, fairy, f in rows:
        out.append(f"| {ours} | {fairy} | {f['games']} | +{f['wins']} -{f['losses']} ={f['draws']} | "
                   f"{f['score']:.1f}% | {f['elo']:+d} ({f['low']:+d} .. {f['high']:+d}) | "
                   f"{f['sides'][0]['average_ms']} | {f['sides'][1]['average_ms']} | "
                   f"{f['sides'][0]['faults'] + f['sides'][1]['faults']} |")
    return "\n".join(out)


def play(ours, fairy, args):
    """Plays one pairing (or reads its summary) and returns its figures."""
    name = f"skill{ours}-fairy{fairy}"
    summary_path = os.path.join(args.out, name + ".txt")
    if not os.path.exists(summary_path):
        engine = os.path.join(args.dir, "muravo")
        command = [sys.executable, os.path.join(HERE, "match.py"),
                   "--engine", f"name=skill{ours}", f"cmd={engine}", f"dir={args.dir}", "allow=time=",
                   "option.USI_OwnBook=false", f"option.SkillLevel={ours}",
                   "--engine", f"name=fairy{fairy}", f"cmd={args.fairy}", "option.Threads=1",
                   "option.Hash=64", f"option.Skill Level={fairy}",
                   "--openings", args.openings, "--games", str(args.games), "--tc", args.tc,
                   "--concurrency", str(args.concurrency), "--tools", args.tools,
                   "--pgn-like", os.path.join(args.out, name + ".games")]
        print(f"skill_ladder: {name}", file=sys.stderr, flush=True)
        done = subprocess.run(command, stdout=subprocess.PIPE, text=True)
        # Exit status 1 means a fault; the summary counts it and the table shows it.
        if done.returncode not in (0, 1):
            raise SystemExit(f"skill_ladder: match.py failed for {name} (exit {done.returncode})")
        with open(summary_path + ".partial", "w") as f:
            f.write(done.stdout)
        os.replace(summary_path + ".partial", summary_path)
    with open(summary_path) as f:
        return parse_summary(f.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="engine folder (muravo and its data)")
    parser.add_argument("--pairs", required=True, help="OURS:FAIRY,... levels to pair")
    parser.add_argument("--openings", required=True)
    parser.add_argument("--out", required=True, help="folder for each match's summary and games")
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--tc", default="byoyomi=200")
    parser.add_argument("--concurrency", type=int, default=2)
    parser.add_argument("--fairy", default="/usr/games/fairy-stockfish")
    parser.add_argument("--tools", default=os.path.join(os.path.dirname(HERE), "build", "muravo-tools"))
    args = parser.parse_args()
    args.dir = os.path.abspath(args.dir)
    pairs = []
    for word in args.pairs.split(","):
        ours, _, fairy = word.partition(":")
        pairs.append((int(ours), int(fairy)))
    os.makedirs(args.out, exist_ok=True)
    rows = [(ours, fairy, play(ours, fairy, args)) for ours, fairy in pairs]
    print(table(rows))


if __name__ == "__main__":
    main()
