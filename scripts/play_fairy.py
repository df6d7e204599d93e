#!/usr/bin/env python3
"""Plays games between muravo and Fairy-Stockfish over USI.

Every move of both sides is checked with the project's own legality code
(`muravo-tools referee`, which admits the legal non-promoting moves the engine never
plays). Prints each
game and a summary of wins, losses, draws, illegal moves, crashes and time-outs;
exits 1 when any illegal move, crash or time-out happened.

usage: play_fairy.py [--games N] [--engine build/muravo] [--tools build/muravo-tools]
                     [--depth D] [--time-ms T] [--fairy-byoyomi MS] [--max-plies N]
"""
import argparse
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import (EngineFailure, UsiProcess, find_program, check_moves, prepare_workdir,  # noqa: E402
                        start_fairy_stockfish)


def play_game(number, muravo, fairy, muravo_black, args, work):
    """Plays one game; returns (result for muravo: 'win'/'loss'/'draw', reason, moves)."""
    players = [muravo, fairy] if muravo_black else [fairy, muravo]
    for p in players:
        p.send("usinewgame")
    moves = []
    while len(moves) < args.max_plies:
        mover = players[len(moves) % 2]
        mover.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        go = (f"go btime 0 wtime 0 byoyomi {args.fairy_byoyomi}" if mover is fairy
              else "go btime 0 wtime 0 byoyomi 1000")
        mover.send(go)
        _, line = mover.expect("bestmove", timeout=args.move_timeout)
        word = line.split()[1] if len(line.split()) > 1 else ""
        mover_is_muravo = mover is muravo
        if word == "resign":
            return ("loss" if mover_is_muravo else "win"), f"{mover.name} resigned", moves
        if word == "win":
            return ("win" if mover_is_muravo else "loss"), f"{mover.name} declared a win", moves
        if not check_moves(args.tools, moves + [word]) is not None:
            raise IllegalMove(mover.name, word, moves)
        moves.append(word)
    return "draw", f"{args.max_plies} plies", moves


class IllegalMove(Exception):
    def __init__(self, name, word, moves):
        super().__init__(f"{name} played illegal move '{word}' after: {' '.join(moves)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--engine", default="build/muravo")
    parser.add_argument("--tools", default="build/muravo-tools")
    parser.add_argument("--fairy", default=None, help="Fairy-Stockfish binary (default: from PATH)")
    parser.add_argument("--depth", type=int, default=3, help="muravo's TEST-mode depth in plies")
    parser.add_argument("--time-ms", type=int, default=1000, help="muravo's TEST-mode time per move")
    parser.add_argument("--fairy-byoyomi", type=int, default=50, help="Fairy-Stockfish ms per move")
    parser.add_argument("--max-plies", type=int, default=256, help="a game this long is a draw")
    parser.add_argument("--move-timeout", type=float, default=60, help="seconds for one answer")
    parser.add_argument("--data-cache", default=None, help="directory to keep fv.bin/hashv.bin in")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    args.tools = os.path.abspath(args.tools)
    fairy_path = args.fairy or find_program("fairy-stockfish")
    if fairy_path is None:
        print("play_fairy: fairy-stockfish not found", file=sys.stderr)
        return 1

    tally = {"win": 0, "loss": 0, "draw": 0, "illegal": 0, "crash": 0, "timeout": 0}
    with tempfile.TemporaryDirectory() as work:
        prepare_workdir(args.tools, work, f"Muravo\nTEST {args.depth} {args.time_ms}\n", args.data_cache)
        muravo = fairy = None
        for number in range(1, args.games + 1):
            try:
                if muravo is None:
                    muravo = UsiProcess([args.engine], cwd=work, name="muravo")
                    muravo.send("usi")
                    muravo.expect("usiok", timeout=args.move_timeout)
                if fairy is None:
                    fairy = start_fairy_stockfish(fairy_path, args.move_timeout)
                muravo_black = number % 2 == 1
                result, reason, moves = play_game(number, muravo, fairy, muravo_black, args, work)
                tally[result] += 1
                for p, outcome in ((muravo, result), (fairy, {"win": "lose", "loss": "win"}.get(result, "draw"))):
                    p.send("gameover " + {"win": "win", "loss": "lose"}.get(outcome, outcome))
                colour = "black" if muravo_black else "white"
                print(f"game {number}: muravo ({colour}) {result} after {len(moves)} plies: {reason}")
                print("  moves: " + " ".join(moves))
            except IllegalMove as e:
                tally["illegal"] += 1
                print(f"game {number}: ILLEGAL: {e}")
                for p in (muravo, fairy):
                    if p is not None:
                        p.send("gameover draw")
            except EngineFailure as e:
                tally[e.kind] += 1
                print(f"game {number}: {e.kind.upper()}: {e}")
                for p in (muravo, fairy):
                    if p is not None:
                        p.kill()
                muravo = fairy = None
        for p in (muravo, fairy):
            if p is None:
                continue
            status = p.quit()
            if status is None:
                tally["timeout"] += 1
                print(f"{p.name} did not end on quit")
            elif status != 0:
                tally["crash"] += 1
                print(f"{p.name} ended with status {status} on quit; stderr: {' | '.join(p.stderr_lines[-5:])}")

    print("muravo vs fairy-stockfish: {win} wins, {loss} losses, {draw} draws; "
          "{illegal} illegal moves, {crash} crashes, {timeout} time-outs".format(**tally))
    return 1 if tally["illegal"] or tally["crash"] or tally["timeout"] else 0


if __name__ == "__main__":
    sys.exit(main())
