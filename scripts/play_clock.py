#!/usr/bin/env python3
"""Clocked games of muravo (standard USI mode) against Fairy-Stockfish, as a GUI plays them.

The script keeps both clocks (main time, then byoyomi per move, or an increment after
each move), sends "go" with them and charges each side from the moment "go" (or
"ponderhit") is sent until its "bestmove" arrives. Every move of both sides is checked
with the project's own legality code (`muravo-tools referee`).
Every line muravo writes must be USI with standard "info" fields. During muravo's
searches it measures how long "isready" takes to be answered, and after each game how
long "stop" takes to end a "go infinite".

Prints one line per game (and per move with --per-move: the time used against the time
the clock allowed), then the figures: results, time losses, illegal moves, protocol
anomalies, the longest move against its allowance, isready and stop latency. Exits 1
when muravo lost on time, played an illegal move, broke the protocol or crashed.

usage: play_clock.py [--games N] [--main-ms MS] [--byoyomi-ms MS | --inc-ms MS]
                     [--engine build/muravo] [--tools build/muravo-tools] [--workdir DIR]
                     [--margin MS] [--ponder] [--fairy-hash MB] [--max-plies N] [--per-move]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import (EngineFailure, UsiProcess, find_program, check_moves, prepare_workdir,  # noqa: E402
                        start_fairy_stockfish)

NUMBER_FIELDS = {"depth", "seldepth", "time", "nodes", "nps", "hashfull", "multipv", "currmovenumber"}


def is_move_text(word):
    if len(word) == 4 and word[1] == "*":
        return word[0] in "PLNSGBRplnsgbr" and word[2] in "123456789" and word[3] in "abcdefghi"
    if len(word) in (4, 5):
        squares_ok = word[0] in "123456789" and word[1] in "abcdefghi" and word[2] in "123456789" \
            and word[3] in "abcdefghi"
        return squares_ok and (len(word) == 4 or word[4] == "+")
    return False


def is_standard_info(words):
    i = 1
    while i < len(words):
        key = words[i]
        if key == "string":
            return i + 1 < len(words)
        if key == "pv":
            return i + 1 < len(words) and all(is_move_text(w) for w in words[i + 1:])
        if key == "score":
            if i + 2 >= len(words) or words[i + 1] not in ("cp", "mate"):
                return False
            try:
                int(words[i + 2])
            except ValueError:
                return False
            i += 3
            if i < len(words) and words[i] in ("lowerbound", "upperbound"):
                i += 1
            continue
        if key in NUMBER_FIELDS:
            if i + 1 >= len(words) or not words[i + 1].isdigit():
                return False
            i += 2
            continue
        if key == "currmove" and i + 1 < len(words) and is_move_text(words[i + 1]):
            i += 2
            continue
        return False
    return len(words) > 1


def is_usi_line(line):
    if line.startswith(("id name ", "id author ", "option name ")) or line in ("usiok", "readyok"):
        return True
    words = line.split()
    if words and words[0] == "info":
        return is_standard_info(words)
    if words and words[0] == "bestmove":
        if len(words) == 2:
            return words[1] in ("resign", "win") or is_move_text(words[1])
        return len(words) == 4 and is_move_text(words[1]) and words[2] == "ponder" and is_move_text(words[3])
    return False


class Referee:
    def __init__(self, tools, work):
        self.tools, self.work = tools, work

    def legal(self, moves):
        return check_moves(self.tools, moves) is not None


class Figures:
    def __init__(self):
        self.results = {"win": 0, "loss": 0, "draw": 0}
        self.time_losses = {"muravo": 0, "fairy": 0}
        self.illegal = {"muravo": 0, "fairy": 0}
        self.anomalies = []
        self.crashes = 0
        self.longest = (0, 1)  # muravo's (used, allowed) with the largest share
        self.longest_ms = (0, 1)
        self.moves = 0
        self.isready_ms = []
        self.stop_ms = []
        self.handshake_ms = 0
        self.ponders = 0
        self.ponder_hits = 0

    def record_move(self, used, allowed):
        self.moves += 1
        if used / allowed > self.longest[0] / self.longest[1]:
            self.longest = (used, allowed)
        if used > self.longest_ms[0]:
            self.longest_ms = (used, allowed)


def expect_checked(proc, prefix, timeout, figures):
    """expect() for muravo: every line on the way must be USI."""
    seen = []
    arrival, line = proc.expect(prefix, timeout, seen=seen)
    for other in seen + [line]:
        if not is_usi_line(other):
            figures.anomalies.append(other)
    return arrival, line


def drain_unasked(proc, figures):
    """Lines muravo wrote after its answer, before the next command: anomalies."""
    while not proc.lines.empty():
        _, line = proc.lines.get()
        if line is None:
            proc.lines.put((0, None))
            return
        figures.anomalies.append("unasked: " + line)


def go_line(args, clocks, ponder=False):
    line = "go " + ("ponder " if ponder else "") + f"btime {clocks[0]} wtime {clocks[1]}"
    if args.inc_ms:
        return line + f" binc {args.inc_ms} winc {args.inc_ms}"
    return line + f" byoyomi {args.byoyomi_ms}"


def position_line(moves):
    return "position startpos" + (" moves " + " ".join(moves) if moves else "")


def play_game(number, muravo, fairy, muravo_black, args, referee, figures):
    """Plays one game; returns (result for muravo, reason, moves)."""
    for p in (muravo, fairy):
        p.send("usinewgame")
        p.send("isready")
    expect_checked(muravo, "readyok", 60, figures)
    fairy.expect("readyok", 60)
    clocks = [args.main_ms, args.main_ms]
    moves = []
    state = {"pondering": None, "hit": False}  # the move muravo ponders on; whether it was played

    def end_pondering():
        if state["pondering"] is not None and not state["hit"]:
            muravo.send("stop")
            expect_checked(muravo, "bestmove", 30, figures)  # the answer to a miss counts for nothing
        state["pondering"] = None

    def finish(result, reason):
        end_pondering()
        return result, reason, moves

    while len(moves) < args.max_plies:
        side = len(moves) % 2
        is_muravo = (side == 0) == muravo_black
        name = "muravo" if is_muravo else "fairy"
        mover = muravo if is_muravo else fairy
        allowed = clocks[side] + args.byoyomi_ms
        if is_muravo and state["hit"]:
            start = time.monotonic()  # the clock runs from "ponderhit"
            muravo.send("ponderhit")
            state["pondering"], state["hit"] = None, False
        else:
            if is_muravo:
                drain_unasked(muravo, figures)
            mover.send(position_line(moves))
            start = time.monotonic()
            mover.send(go_line(args, clocks))
        if is_muravo and allowed > 400 and len(moves) >= 2 and len(moves) % 6 < 2:
            isready_probe(muravo, figures)
        if is_muravo:
            arrival, line = expect_checked(muravo, "bestmove", allowed / 1000 + 30, figures)
        else:
            arrival, line = fairy.expect("bestmove", allowed / 1000 + 30)
        used = int((arrival - start) * 1000)
        if is_muravo:
            figures.record_move(used, allowed)
        if args.per_move:
            print(f"  game {number} ply {len(moves) + 1}: {name} used {used} ms of {allowed} ms allowed")
        if used > allowed:
            figures.time_losses[name] += 1
            return finish("loss" if is_muravo else "win", f"{name} lost on time ({used} ms of {allowed})")
        clocks[side] = max(clocks[side] - used, 0) + args.inc_ms
        words = line.split()
        word = words[1] if len(words) > 1 else ""
        if word == "resign":
            return finish("loss" if is_muravo else "win", f"{name} resigned")
        if word == "win":
            return finish("win" if is_muravo else "loss", f"{name} declared a win")
        if not referee.legal(moves + [word]):
            figures.illegal[name] += 1
            return finish("loss" if is_muravo else "win", f"{name} played illegal move {word}")
        if not is_muravo and state["pondering"] is not None:
            state["hit"] = word == state["pondering"]
            figures.ponder_hits += state["hit"]
            if not state["hit"]:
                end_pondering()
        moves.append(word)
        if is_muravo and args.ponder and len(words) == 4 and referee.legal(moves + [words[3]]):
            muravo.send(position_line(moves + [words[3]]))
            muravo.send(go_line(args, clocks, ponder=True))
            state["pondering"] = words[3]
            figures.ponders += 1
    if state["hit"]:
        muravo.send("stop")
        expect_checked(muravo, "bestmove", 30, figures)
        state["pondering"] = None
    return finish("draw", f"{args.max_plies} plies")


def isready_probe(muravo, figures):
    """ "isready" shortly after "go": the time to "readyok" while the search runs."""
    time.sleep(0.05)
    sent = time.monotonic()
    muravo.send("isready")
    seen = []
    arrival, _ = muravo.expect("readyok", 30, seen=seen)
    figures.isready_ms.append((arrival - sent) * 1000)
    for line in seen:
        if not is_usi_line(line):
            figures.anomalies.append(line)
        if line.startswith("bestmove"):  # the search ended before the probe: keep its answer
            muravo.lines.put((arrival, line))


def stop_probe(muravo, moves, figures):
    """ "go infinite" on a game position, then "stop": the time to "bestmove"."""
    muravo.send(position_line(moves[:20]))
    muravo.send("go infinite")
    time.sleep(0.3)
    sent = time.monotonic()
    muravo.send("stop")
    arrival, _ = expect_checked(muravo, "bestmove", 30, figures)
    figures.stop_ms.append((arrival - sent) * 1000)


def start_muravo(args, work, figures):
    muravo = UsiProcess([args.engine], cwd=work, name="muravo")
    start = time.monotonic()
    muravo.send("usi")
    expect_checked(muravo, "usiok", 60, figures)
    muravo.send(f"setoption name USI_Ponder value {'true' if args.ponder else 'false'}")
    muravo.send("isready")
    expect_checked(muravo, "readyok", 60, figures)
    figures.handshake_ms = (time.monotonic() - start) * 1000
    return muravo


def print_figures(args, figures):
    clock = f"{args.main_ms} ms + " + (f"{args.inc_ms} ms increment" if args.inc_ms else f"{args.byoyomi_ms} ms byoyomi")
    r = figures.results
    print(f"muravo vs fairy-stockfish at {clock}{', pondering' if args.ponder else ''}: "
          f"{r['win']} wins, {r['loss']} losses, {r['draw']} draws")
    print(f"time losses: muravo {figures.time_losses['muravo']}, fairy {figures.time_losses['fairy']}; "
          f"illegal moves: muravo {figures.illegal['muravo']}, fairy {figures.illegal['fairy']}; "
          f"protocol anomalies: {len(figures.anomalies)}; crashes: {figures.crashes}")
    print(f"usi to readyok: {figures.handshake_ms:.0f} ms")
    for line in figures.anomalies[:10]:
        print(f"  anomaly: {line}")
    if args.ponder:
        print(f"pondering: {figures.ponders} ponders, {figures.ponder_hits} hits")
    used, allowed = figures.longest
    print(f"muravo's moves: {figures.moves}; longest share {used} ms of {allowed} ms allowed "
          f"({100 * used / allowed:.0f} %); longest move {figures.longest_ms[0]} ms of {figures.longest_ms[1]} ms")
    for label, samples in (("isready during a search", figures.isready_ms), ("stop of go infinite", figures.stop_ms)):
        if samples:
            print(f"{label}: median {statistics.median(samples):.1f} ms, max {max(samples):.1f} ms "
                  f"({len(samples)} probes)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--main-ms", type=int, default=10000)
    parser.add_argument("--byoyomi-ms", type=int, default=None)
    parser.add_argument("--inc-ms", type=int, default=0)
    parser.add_argument("--engine", default="build/muravo")
    parser.add_argument("--tools", default="build/muravo-tools")
    parser.add_argument("--workdir", default=None, help="muravo's folder (default: a fresh one, zero weights)")
    parser.add_argument("--margin", type=int, default=None, help="muravo's safety margin in ms")
    parser.add_argument("--ponder", action="store_true", help="GUI pondering for muravo")
    parser.add_argument("--fairy", default=None, help="Fairy-Stockfish binary (default: from PATH)")
    parser.add_argument("--fairy-hash", type=int, default=16)
    parser.add_argument("--fairy-overhead", type=int, default=300, help="Fairy-Stockfish's Move Overhead (ms)")
    parser.add_argument("--max-plies", type=int, default=256, help="a game this long is a draw")
    parser.add_argument("--per-move", action="store_true", help="print every muravo move's time")
    parser.add_argument("--data-cache", default=None, help="directory to keep fv.bin/hashv.bin in")
    args = parser.parse_args()
    if args.byoyomi_ms is None:
        args.byoyomi_ms = 0 if args.inc_ms else 500
    if args.inc_ms and args.byoyomi_ms:
        parser.error("byoyomi and increment exclude each other")
    args.engine = os.path.abspath(args.engine)
    args.tools = os.path.abspath(args.tools)
    fairy_path = args.fairy or find_program("fairy-stockfish")
    if fairy_path is None:
        print("play_clock: fairy-stockfish not found", file=sys.stderr)
        return 1

    figures = Figures()
    settings = "Muravo\nUSI" + (f" {args.margin}" if args.margin is not None else "") + "\n"
    with tempfile.TemporaryDirectory() as scratch:
        if args.workdir:
            work = os.path.abspath(args.workdir)
            if not os.path.exists(os.path.join(work, "setting.txt")):
                raise SystemExit(f"play_clock: {work} has no setting.txt (scripts/run.sh writes one)")
        else:
            work = scratch
            prepare_workdir(args.tools, work, settings, args.data_cache)
        referee = Referee(args.tools, work)
        muravo = fairy = None
        for number in range(1, args.games + 1):
            try:
                if muravo is None:
                    muravo = start_muravo(args, work, figures)
                if fairy is None:
                    fairy = start_fairy_stockfish(fairy_path, 60, args.fairy_hash, args.fairy_overhead)
                muravo_black = number % 2 == 1
                result, reason, moves = play_game(number, muravo, fairy, muravo_black, args, referee, figures)
                figures.results[result] += 1
                for p, outcome in ((muravo, result), (fairy, {"win": "lose", "loss": "win"}.get(result, "draw"))):
                    p.send("gameover " + {"win": "win", "loss": "lose"}.get(outcome, outcome))
                stop_probe(muravo, moves, figures)
                muravo.send("gameover draw")
                colour = "black" if muravo_black else "white"
                print(f"game {number}: muravo ({colour}) {result} after {len(moves)} plies: {reason}", flush=True)
            except EngineFailure as e:
                figures.crashes += 1
                print(f"game {number}: {e.kind.upper()}: {e}", flush=True)
                for p in (muravo, fairy):
                    if p is not None:
                        p.kill()
                muravo = fairy = None
        for p in (muravo, fairy):
            if p is not None and p.quit() not in (0,):
                figures.crashes += p is muravo
    print_figures(args, figures)
    bad = figures.time_losses["muravo"] or figures.illegal["muravo"] or figures.anomalies or figures.crashes
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
