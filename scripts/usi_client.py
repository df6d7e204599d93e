"""Talking USI to an engine process, with bounded waits (shared by the scripts).

UsiProcess starts an engine, reads its output on a thread of its own and lets the
caller wait for a line with a time-out; prepare_workdir fills a working directory
with the data the engine reads.
"""
import os
import queue
import shutil
import subprocess
import threading
import time


class EngineFailure(Exception):
    """The engine ended, or did not answer in time."""

    def __init__(self, kind, message):
        super().__init__(message)
        self.kind = kind  # "crash" or "timeout"


class UsiProcess:
    def __init__(self, command, cwd=None, name=None, stderr_log=None):
        """stderr_log: a path the engine's error output is appended to (kept in memory too)."""
        self.name = name or os.path.basename(command[0])
        self.proc = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.stderr_log = stderr_log
        self.lines = queue.Queue()
        self.held = None  # a line read past a deadline, for the next wait
        self.stderr_lines = []
        self.recent = []  # the last lines read, for reports
        threading.Thread(target=self._read_output, daemon=True).start()
        threading.Thread(target=self._read_errors, daemon=True).start()

    def _read_output(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))

    def _read_errors(self):
        log = open(self.stderr_log, "a") if self.stderr_log else None
        try:
            for line in self.proc.stderr:
                self.stderr_lines.append(line.rstrip("\r\n"))
                if log:
                    log.write(line)
                    log.flush()
        finally:
            if log:
                log.close()

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFailure("crash", f"{self.name}: input closed (exit status {self.proc.poll()})")

    def expect(self, prefix, timeout, seen=None):
        """Returns (arrival time, line) of the first line beginning with prefix."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                arrival, line = self._next_line(left)
            except queue.Empty:
                if left <= 0:
                    raise self._late(prefix, timeout)
                continue
            if line is None:
                self.held = (arrival, None)  # every later wait sees the end too
                status = self.proc.wait(timeout=10)
                raise EngineFailure("crash", f"{self.name}: output ended (exit status {status}) "
                                             f"before '{prefix}'; stderr: {' | '.join(self.stderr_lines[-5:])}")
            # The reader thread stamps each line as it comes: a line that came in time
            # counts even when this thread, on a loaded machine, wakes up late.
            if arrival > deadline:
                self.held = (arrival, line)
                raise self._late(prefix, timeout)
            self.recent = (self.recent + [line])[-3:]
            if line.startswith(prefix):
                return arrival, line
            if seen is not None:
                seen.append(line)

    def _next_line(self, timeout):
        if self.held is not None:
            item, self.held = self.held, None
            return item
        return self.lines.get(timeout=timeout) if timeout > 0 else self.lines.get_nowait()

    def _late(self, prefix, timeout):
        return EngineFailure("timeout", f"{self.name}: no '{prefix}' within {timeout} s; "
                                        f"last lines: {' | '.join(self.recent)}")

    def quit(self, timeout=30):
        """Sends "quit"; returns the exit status, or None when it did not end in time."""
        try:
            self.send("quit")
        except EngineFailure:
            pass
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def resident_kib(self):
        """(VmRSS, VmHWM) in KiB from /proc (Linux), or (None, None)."""
        values = {}
        try:
            with open(f"/proc/{self.proc.pid}/status") as status:
                for line in status:
                    key, _, rest = line.partition(":")
                    if key in ("VmRSS", "VmHWM"):
                        values[key] = int(rest.split()[0])
        except OSError:
            pass
        return values.get("VmRSS"), values.get("VmHWM")


_referees = threading.local()  # one judge process per thread and tools path


def check_moves(tools, moves, sfen=None):
    """Replays moves with a running `muravo-tools referee` (which admits the legal
    non-promoting forms too; one process per thread, started on first use). Returns the
    number of legal replies in the final position, or None when some move is illegal."""
    procs = getattr(_referees, "procs", None)
    if procs is None:
        procs = _referees.procs = {}
    proc = procs.get(tools)
    if proc is None or proc.poll() is not None:
        proc = subprocess.Popen([tools, "referee"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, bufsize=1)
        procs[tools] = proc
    request = (f"sfen {sfen} moves " if sfen else "") + " ".join(moves)
    try:
        proc.stdin.write(request + "\n")
        proc.stdin.flush()
        answer = proc.stdout.readline().split()
    except (BrokenPipeError, OSError):
        answer = []
    if len(answer) == 2 and answer[0] == "legal":
        return int(answer[1])
    if len(answer) == 2 and answer[0] == "illegal":
        return None
    raise SystemExit(f"legality check failed to run: {' '.join(answer) or 'the referee ended'}")


def prepare_workdir(tools, work, settings=None, data_cache=None):
    """Fills work with hashv.bin, a zero fv.bin (207 MB; linked from data_cache
    when given, made there once), log/ and setting.txt (when settings is given)."""
    source = data_cache or work
    os.makedirs(source, exist_ok=True)
    for name, args in (("hashv.bin", ["make-keys"]), ("fv.bin", ["make-fv"])):
        path = os.path.join(source, name)
        if not os.path.exists(path):
            extra = ["--zero"] if name == "fv.bin" else []
            subprocess.run([tools] + args + [path + ".partial"] + extra, check=True,
                           stdout=subprocess.DEVNULL)
            os.replace(path + ".partial", path)
        if source != work:
            target = os.path.join(work, name)
            if os.path.lexists(target):
                os.remove(target)
            os.symlink(os.path.abspath(path), target)
    os.makedirs(os.path.join(work, "log"), exist_ok=True)
    if settings is not None:
        with open(os.path.join(work, "setting.txt"), "w") as f:
            f.write(settings)


def find_program(name, extra_dirs=("/usr/games",)):
    found = shutil.which(name)
    if found:
        return found
    for d in extra_dirs:
        path = os.path.join(d, name)
        if os.access(path, os.X_OK):
            return path
    return None


def start_fairy_stockfish(path, timeout, hash_mb=None, overhead_ms=None):
    """Fairy-Stockfish in USI, playing shogi on one thread, ready for a game (overhead_ms:
    the time it keeps back per move for a slow pipe)."""
    fairy = UsiProcess([path], name="fairy-stockfish")
    fairy.send("usi")
    options = []
    fairy.expect("usiok", timeout=timeout, seen=options)
    if any("name UCI_Variant" in o for o in options):
        fairy.send("setoption name UCI_Variant value shogi")
    fairy.send("setoption name Threads value 1")
    if hash_mb is not None:
        fairy.send(f"setoption name USI_Hash value {hash_mb}")
    if overhead_ms is not None:
        fairy.send(f"setoption name Move Overhead value {overhead_ms}")
    fairy.send("isready")
    fairy.expect("readyok", timeout=timeout)
    return fairy
