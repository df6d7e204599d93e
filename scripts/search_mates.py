#!/usr/bin/env python3
"""Mate distances of the standard mode's search against labelled mate positions.

Each labelled line of a mate file ("startpos moves ... # mate N", as read by
`muravo-tools mate --file`) is searched by the engine ("go movetime MS" or "go nodes N") in a
working directory whose setting.txt selects the standard mode. The last "score mate K"
the search printed is compared with the label: equal, longer (a mate, but not the
shortest known), shorter (a claim beyond what the label's solver proved; every such
position is listed), no mate seen. A mate in one must be played as one: its bestmove
is checked with the referee (no legal reply left).

    search_mates.py --engine build/muravo --dir run --tools build/muravo-tools
                    [--movetime MS | --nodes N] [--limit COUNT] FILE...

Prints a table by label length and exits 1 when a mate in one was not played or a
mate score could not be confirmed.

"nomate" labels mean no mate by checks alone; a mate that begins with a quiet move may
still be there. So every mate the search claims is also put to Fairy-Stockfish
(--verify, "go movetime MS", and five times that when it finds no mate as short): a claim
it finds no mate for, or only a longer one, is unconfirmed.
"""
import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import UsiProcess, check_moves, find_program, start_fairy_stockfish  # noqa: E402

LABEL = re.compile(r"#\s*(mate (\d+)|nomate)")


def positions(paths, limit):
    for path in paths:
        with open(path) as f:
            for number, line in enumerate(f, 1):
                text, _, comment = line.partition("#")
                label = LABEL.search("#" + comment)
                if not text.strip() or not label:
                    continue
                known = int(label.group(2)) if label.group(2) else 0
                yield f"{os.path.basename(path)}:{number}", text.strip(), known
                limit -= 1
                if limit == 0:
                    return


def search(engine, position, go, timeout):
    """(mate distance or None, bestmove) from one search."""
    engine.send(f"position {position}")
    engine.send(go)
    seen = []
    _, best = engine.expect("bestmove", timeout=timeout, seen=seen)
    mate = None
    for line in seen:
        words = line.split()
        if words[:1] == ["info"] and "score" in words:
            i = words.index("score")
            if words[i + 1] == "mate":
                mate = int(words[i + 2])
            elif words[i + 1] == "cp":
                mate = None
    return mate, best.split()[1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--engine", required=True)
    ap.add_argument("--dir", required=True, help="working directory (standard mode)")
    ap.add_argument("--tools", required=True, help="muravo-tools, for the referee")
    ap.add_argument("--movetime", type=int, default=1000)
    ap.add_argument("--nodes", type=int, default=0)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--verify", type=int, default=2000, metavar="MS",
                    help="Fairy-Stockfish's time on each claimed mate (0: no check)")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    go = f"go nodes {args.nodes}" if args.nodes else f"go movetime {args.movetime}"
    timeout = 600 if args.nodes else args.movetime / 1000 + 30

    engine = UsiProcess([os.path.abspath(args.engine)], cwd=args.dir, name="muravo")
    engine.send("usi")
    engine.expect("usiok", timeout=600)
    engine.send("setoption name USI_OwnBook value false")
    engine.send("isready")
    engine.expect("readyok", timeout=600)

    fairy = None
    if args.verify:
        path = find_program("fairy-stockfish")
        if not path:
            sys.exit("search_mates.py: fairy-stockfish not found (or give --verify 0)")
        fairy = start_fairy_stockfish(path, 60)
    table = collections.defaultdict(collections.Counter)
    checked = collections.Counter()
    faults, shorter = [], []
    for where, position, known in positions(args.files, args.limit):
        engine.send("usinewgame")
        mate, best = search(engine, position, go, timeout)
        moves = position.split()[2:] if position.startswith("startpos moves") else None
        sfen = None
        if moves is None:  # "sfen ... moves ..."
            words = position.split()
            cut = words.index("moves") if "moves" in words else len(words)
            sfen, moves = " ".join(words[1:cut]), words[cut + 1:]
        row = "no mate" if known == 0 else f"{known:>2}"
        if mate is None or mate < 0:
            table[row]["no mate seen"] += 1
        elif known == 0:
            table[row]["mate claimed"] += 1
        elif mate == known:
            table[row]["equal"] += 1
        elif mate > known:
            table[row]["longer"] += 1
        else:
            table[row]["shorter"] += 1
            shorter.append(f"{where}: mate {mate}, label {known}")
        if known == 1:
            replies = check_moves(args.tools, moves + [best], sfen)
            if replies != 0:
                table[row]["one not played"] += 1
                faults.append(f"{where}: mate in one answered with {best}")
        other = ""
        if fairy and mate is not None and mate > 0:
            for ms in (args.verify, 5 * args.verify):  # a deep mate may take it longer
                theirs, _ = search(fairy, position, f"go movetime {ms}", ms / 1000 + 30)
                if theirs is not None and 0 < theirs <= mate:
                    break
            other = f"\tfairy-stockfish {'-' if theirs is None else theirs}"
            if theirs == mate:
                checked["confirmed"] += 1
            elif theirs is not None and 0 < theirs < mate:
                checked["a shorter one exists"] += 1
            else:
                checked["unconfirmed"] += 1
                faults.append(f"{where}: mate {mate} claimed, Fairy-Stockfish finds "
                              f"{'no mate' if theirs is None or theirs < 0 else f'mate {theirs}'}")
        print(f"{where}\tknown {known}\tsearch {'-' if mate is None else mate}\t{best}{other}", flush=True)
    engine.quit()
    if fairy:
        fairy.quit()

    columns = ["equal", "longer", "shorter", "no mate seen", "mate claimed", "one not played"]
    print(f"\n{go}")
    print("label    " + "".join(f"{c:>15}" for c in columns))
    for row in sorted(table, key=lambda r: (r == "no mate", r)):
        print(f"{row:<9}" + "".join(f"{table[row][c]:>15}" for c in columns))
    if fairy:
        print("claimed mates put to Fairy-Stockfish: " + ", ".join(f"{k} {v}" for k, v in sorted(checked.items())))
    for line in shorter:
        print("shorter than the label:", line)
    for line in faults:
        print("FAULT:", line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
