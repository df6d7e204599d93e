#!/usr/bin/env python3
"""Short USI session against an engine build (used for the Windows build under wine).

usage: usi_smoke.py "ENGINE COMMAND" TOOLS
Prepares a working directory with the default keys, a zero weight file and a
fast TEST-mode setting, plays two "go" commands and checks every reply.
"""
import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import EngineFailure, UsiProcess, prepare_workdir  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine = shlex.split(sys.argv[1])
    engine[-1] = os.path.abspath(engine[-1])
    tools = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        prepare_workdir(tools, work, settings="Muravo\nTEST 3 2000\n")
        proc = UsiProcess(engine, cwd=work, name=os.path.basename(engine[-1]))
        try:
            proc.send("usi")
            proc.expect("usiok", 60)
            proc.send("isready")
            proc.expect("readyok", 60)
            proc.send("usinewgame")
            proc.send("position startpos")
            proc.send("go btime 0 wtime 0 byoyomi 1000")
            _, first = proc.expect("bestmove", 60)
            if first != "bestmove 7g7f":
                raise SystemExit(f"unexpected first move: {first}")
            proc.send("position startpos moves 7g7f 3c3d")
            proc.send("go btime 0 wtime 0 byoyomi 1000")
            second = proc.expect("bestmove", 120)[1].split()[1]
            check = subprocess.run([tools, "perft", "1", "7g7f", "3c3d", second],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if check.returncode != 0:
                raise SystemExit(f"illegal reply {second}: {check.stderr.strip()}")
            proc.send("gameover win")
        except EngineFailure as failure:
            raise SystemExit(str(failure))
        code = proc.quit(timeout=60)
        if code is None:
            raise SystemExit("engine did not end on quit")
        if code != 0:
            raise SystemExit(f"engine exit status {code}")
        print(f"usi smoke: ok (second move {second})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
