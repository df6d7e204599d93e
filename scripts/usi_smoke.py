#!/usr/bin/env python3
"""Short USI session against an engine build (used for the Windows build under wine).

usage: usi_smoke.py "ENGINE COMMAND" TOOLS
       usi_smoke.py --folder DIR "ENGINE COMMAND" TOOLS
Without --folder: prepares a working directory with the default keys, a zero
weight file and a fast TEST-mode setting, plays two "go" commands and checks
every reply. With --folder: plays in DIR as it stands (an unpacked package, whose
engine makes its weight file on the first start), then starts the engine there a
second time; prints the time each start took to "readyok".
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import EngineFailure, UsiProcess, prepare_workdir  # noqa: E402

# The first start of a package expands 207 MB of weights: slow under wine on a busy machine.
FIRST_START_SECONDS = 600


def start(engine, work, usiok_seconds):
    """Starts the engine in work; returns it, the lines before "usiok" and the seconds to "readyok"."""
    began = time.monotonic()
    proc = UsiProcess(engine, cwd=work, name=os.path.basename(engine[-1]))
    seen = []
    proc.send("usi")
    proc.expect("usiok", usiok_seconds, seen)
    proc.send("isready")
    arrival, _ = proc.expect("readyok", 60)
    return proc, seen, arrival - began


def play(proc, tools):
    proc.send("usinewgame")
    proc.send("position startpos")
    proc.send("go btime 0 wtime 0 byoyomi 1000")
    _, first = proc.expect("bestmove", 60)
    if first.split()[:2] != ["bestmove", "7g7f"]:
        raise SystemExit(f"unexpected first move: {first}")
    proc.send("position startpos moves 7g7f 3c3d")
    proc.send("go btime 0 wtime 0 byoyomi 1000")
    second = proc.expect("bestmove", 120)[1].split()[1]
    check = subprocess.run([tools, "perft", "1", "7g7f", "3c3d", second],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if check.returncode != 0:
        raise SystemExit(f"illegal reply {second}: {check.stderr.strip()}")
    proc.send("gameover win")
    return second


def finish(proc):
    code = proc.quit(timeout=60)
    if code is None:
        raise SystemExit("engine did not end on quit")
    if code != 0:
        raise SystemExit(f"engine exit status {code}")


def made_weights(seen):
    return any(line.startswith("info string making") for line in seen)


def main():
    args = sys.argv[1:]
    folder = None
    if len(args) == 4 and args[0] == "--folder":
        folder = os.path.abspath(args[1])
        args = args[2:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    engine = shlex.split(args[0])
    engine[-1] = os.path.abspath(engine[-1])
    tools = os.path.abspath(args[1])
    try:
        if folder is None:
            with tempfile.TemporaryDirectory() as work:
                prepare_workdir(tools, work, settings="Muravo\nTEST 3 2000\n")
                proc, _, _ = start(engine, work, 60)
                second = play(proc, tools)
                finish(proc)
            print(f"usi smoke: ok (second move {second})")
            return 0
        proc, seen, first_seconds = start(engine, folder, FIRST_START_SECONDS)
        if not made_weights(seen):
            raise SystemExit("the first start in the folder did not say it made the weight file")
        second = play(proc, tools)
        finish(proc)
        proc, seen, later_seconds = start(engine, folder, 60)
        if made_weights(seen):
            raise SystemExit("the second start made the weight file again")
        finish(proc)
    except EngineFailure as failure:
        raise SystemExit(str(failure))
    print(f"usi smoke: ok in {folder} (second move {second}); to readyok: "
          f"first start {first_seconds:.1f} s, later start {later_seconds:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
