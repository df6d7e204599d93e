#!/usr/bin/env python3
"""Profiles "muravo CUI" on the default data with perf and prints the share of the
benchmark's time spent in each engine folder (move generation, evaluation, search, ...).

    scripts/profile_bench.py [BUILD_DIR]

Symbols are assigned to folders by the object files of BUILD_DIR (default build); the
start-up work (loading fv.bin, filling tables) and kernel time are left out of the shares.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Run once by the program entry and init_game, before the benchmark.
START_UP = re.compile(r"^(load_evaluation|init_king_area|init_geometry|clear_eval_cache|"
                      r"clear_counter_moves|_GLOBAL__sub_I_.*|main)$")
FOLDERS = {"movegen": "move generation", "eval": "evaluation", "search": "search",
           "position": "position (make_move, keys)", "bench": "benchmark", "game": "game",
           "usi": "usi"}


def plain(name):
    name = name.replace("(anonymous namespace)::", "").split("(")[0].strip()
    return name.split("::")[-1]


def symbol_folders(build):
    objects = os.path.join(build, "CMakeFiles", "muravo_core.dir")
    owner = {}
    for folder in FOLDERS:
        path = os.path.join(objects, "engine", folder)
        if not os.path.isdir(path):
            continue
        for obj in os.listdir(path):
            out = subprocess.run(["nm", "--defined-only", "-C", os.path.join(path, obj)],
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                parts = line.split(" ", 2)
                if len(parts) == 3 and parts[1] in "TtWw" and plain(parts[2]):
                    owner.setdefault(plain(parts[2]), folder)
    return owner


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    engine = os.path.join(build, "muravo")
    tools = os.path.join(build, "muravo-tools")
    owner = symbol_folders(build)
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([os.path.join(ROOT, "scripts", "prepare_bench_dir.sh"), tools, work], check=True)
        data = os.path.join(work, "perf.data")
        run = subprocess.run(["perf", "record", "-q", "-F", "4000", "-o", data, engine, "CUI"],
                             cwd=work, capture_output=True, text=True, check=True)
        report = subprocess.run(["perf", "report", "-i", data, "--no-children", "--stdio", "-q",
                                 "-g", "none", "--sort", "dso,symbol"],
                                capture_output=True, text=True, check=True).stdout
    print(run.stdout.lstrip("."), end="")
    shares = collections.Counter()
    symbols = collections.Counter()
    for line in report.splitlines():
        m = re.match(r"\s*([\d.]+)%\s+(\S+)\s+\[(.)\]\s+(.+?)(\s{2,}|$)", line)
        if not m or m.group(3) == "k":
            continue
        name = plain(m.group(4))
        if START_UP.match(name):
            continue
        folder = owner.get(name, "other (C library)")
        shares[folder] += float(m.group(1))
        symbols[name] += float(m.group(1))
    total = sum(shares.values()) or 1.0
    print("share of the benchmark's time:")
    for folder, value in shares.most_common():
        print(f"  {FOLDERS.get(folder, folder):28s} {100 * value / total:5.1f}%")
    print("top functions:")
    for name, value in symbols.most_common(12):
        print(f"  {name:28s} {100 * value / total:5.1f}%  ({FOLDERS.get(owner.get(name, ''), 'other')})")


if __name__ == "__main__":
    main()
