#!/usr/bin/env python3
"""USI front-end figures of muravo (prints them; never fails on a slow machine).

1. Time from "usi" to "usiok" with the default data (keys and a zero fv.bin).
2. Time from a "position" line that stops a running pondering search until the
   engine is ready again: measured as "position ...", "gameover", "isready" sent
   together until "readyok"; the same three lines without pondering give the
   baseline of the line handling itself.
3. Resident memory of the engine process during a game.

usage: bench_usi.py [--engine build/muravo] [--tools build/muravo-tools] [--runs N]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import UsiProcess, prepare_workdir  # noqa: E402

WAIT = 120


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def summary(label, samples):
    print(f"{label}: median {ms(statistics.median(samples))}, min {ms(min(samples))}, "
          f"max {ms(max(samples))} ({len(samples)} runs)")


def handshake_times(engine, work, runs):
    samples = []
    for _ in range(runs):
        p = UsiProcess([engine], cwd=work, name="muravo")
        start = time.monotonic()
        p.send("usi")
        arrival, _ = p.expect("usiok", WAIT)
        samples.append(arrival - start)
        p.quit()
    return samples


def stop_times(engine, work, runs):
    """(with pondering, baseline) samples, and the peak resident memory seen."""
    p = UsiProcess([engine], cwd=work, name="muravo")
    p.send("usi")
    p.expect("usiok", WAIT)
    pondering, baseline, rss = [], [], []
    for _ in range(runs):
        # Baseline: no pondering thread after the fixed first move.
        p.send("usinewgame")
        p.send("position startpos")
        p.send("go")
        p.expect("bestmove", WAIT)
        start = time.monotonic()
        p.send("position startpos moves 7g7f\ngameover\nisready")
        arrival, _ = p.expect("readyok", WAIT)
        baseline.append(arrival - start)

        # A searched move starts pondering; let it run, then stop it.
        p.send("usinewgame")
        p.send("position startpos moves 7g7f")
        p.send("go")
        _, line = p.expect("bestmove", WAIT)
        reply = line.split()[1]
        p.expect("info", WAIT)  # the pondering search is under way
        time.sleep(0.5)
        rss.append(p.resident_kib())
        start = time.monotonic()
        p.send(f"position startpos moves 7g7f {reply} 2g2f\ngameover\nisready")
        arrival, _ = p.expect("readyok", WAIT)
        pondering.append(arrival - start)
    p.quit()
    return pondering, baseline, rss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default="build/muravo")
    parser.add_argument("--tools", default="build/muravo-tools")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data-cache", default=None, help="directory to keep fv.bin/hashv.bin in")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    tools = os.path.abspath(args.tools)
    with tempfile.TemporaryDirectory() as work:
        prepare_workdir(tools, work, None, args.data_cache)
        summary("usi -> usiok (default data)", handshake_times(engine, work, args.runs))
        with open(os.path.join(work, "setting.txt"), "w") as f:
            f.write("Muravo\nTEST 4 1000\n")
        pondering, baseline, rss = stop_times(engine, work, args.runs)
        summary("position stopping pondering -> ready", pondering)
        summary("position without pondering -> ready (baseline)", baseline)
        current = [r[0] for r in rss if r[0] is not None]
        peak = [r[1] for r in rss if r[1] is not None]
        if current:
            print(f"resident memory while pondering: {max(current) / 1024:.0f} MiB "
                  f"(peak {max(peak) / 1024:.0f} MiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
