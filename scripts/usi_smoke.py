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
import threading
import queue


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine = shlex.split(sys.argv[1])
    engine[-1] = os.path.abspath(engine[-1])
    tools = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([tools, "make-keys", os.path.join(work, "hashv.bin")], check=True)
        subprocess.run([tools, "make-fv", os.path.join(work, "fv.bin"), "--zero"], check=True)
        os.mkdir(os.path.join(work, "log"))
        with open(os.path.join(work, "setting.txt"), "w") as f:
            f.write("Muravo\nTEST 3 2000\n")
        proc = subprocess.Popen(engine, cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, bufsize=1)
        lines = queue.Queue()

        def reader():
            for line in proc.stdout:
                lines.put(line.rstrip("\r\n"))
            lines.put(None)

        threading.Thread(target=reader, daemon=True).start()

        def send(text):
            proc.stdin.write(text + "\n")
            proc.stdin.flush()

        def expect(prefix, timeout=60):
            while True:
                try:
                    line = lines.get(timeout=timeout)
                except queue.Empty:
                    raise SystemExit(f"timed out waiting for '{prefix}'")
                if line is None:
                    raise SystemExit(f"engine ended before '{prefix}'")
                if line.startswith(prefix):
                    return line

        send("usi")
        expect("usiok")
        send("isready")
        expect("readyok")
        send("usinewgame")
        send("position startpos")
        send("go btime 0 wtime 0 byoyomi 1000")
        first = expect("bestmove")
        if first != "bestmove 7g7f":
            raise SystemExit(f"unexpected first move: {first}")
        send("position startpos moves 7g7f 3c3d")
        send("go btime 0 wtime 0 byoyomi 1000")
        second = expect("bestmove", timeout=120).split()[1]
        check = subprocess.run([tools, "perft", "1", "7g7f", "3c3d", second],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if check.returncode != 0:
            raise SystemExit(f"illegal reply {second}: {check.stderr.strip()}")
        send("gameover win")
        send("quit")
        try:
            code = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            raise SystemExit("engine did not end on quit")
        if code != 0:
            raise SystemExit(f"engine exit status {code}")
        print(f"usi smoke: ok (second move {second})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
