#!/usr/bin/env python3
"""Plays a match between two USI engines and prints the result with an Elo estimate.

usage: match.py --engine KEY=VALUE... --engine KEY=VALUE... [--openings FILE] [--games N]
                [--tc TC] [--tolerance MS] [--max-plies N] [--concurrency K]
                [--tools build/muravo-tools] [--pgn-like OUT] [--log-dir DIR] [--plot PNG]
       match.py --make-openings OUT --from GAMES [--plies P] [--count C] [--tools build/muravo-tools]

Each engine is a list of KEY=VALUE words after --engine:
  name=NAME            display name (default: the program's file name)
  cmd=COMMAND          the command line (split like a shell; relative paths are taken
                       from the current directory; bare names are looked up in PATH
                       and /usr/games)
  dir=DIR              working directory (muravo reads fv.bin, hashv.bin, book.bin and
                       setting.txt from it); default: the current directory
  option.NAME=VALUE    "setoption name NAME value VALUE", sent after "usi" and before
                       the first "isready"; quote the word when NAME holds spaces
  go=byoyomi|movetime  with a fixed time per move: "go btime 0 wtime 0 byoyomi MS"
                       (default) or "go movetime MS"
  allow=BEGINNING      stdout lines that begin so are not protocol faults (repeatable);
                       muravo needs allow=time= for the line it prints after each search
  tolerance=MS         this engine's own --tolerance (for an engine, such as gpsusi, that
                       always spends its whole byoyomi and has no option to keep time back)
The first engine is "engine 1": W/L/D, score and Elo are from its point of view.

Time control (--tc, both engines), times in milliseconds:
  byoyomi=300              fixed time per move (default)
  time=60000               sudden death
  time=60000,byoyomi=1000  clock, then byoyomi
  time=30000,inc=1000      Fischer; the increment is credited after each move
The referee keeps both clocks, sends btime/wtime (and byoyomi or binc/winc) and flags
a move that takes longer than the clock allowed plus --tolerance (pipe latency).

Openings (--openings FILE): one a line, USI moves from the start position, or
"sfen SFEN [moves ...]" (note: muravo only takes "position startpos"). Blank lines and
lines starting with # are skipped. Each opening is played twice with colours swapped:
game 2k and 2k+1 (counting from 0) use opening k modulo the number of openings, engine 1
black in the even game. Without a file every game starts from the start position.

Referee: every move is checked with `muravo-tools referee` (all legal forms); a side left
without a legal move loses (mate); "resign" loses; "win" (declaration) is counted as a
claimed win, unverified; the fourth occurrence of a position is a draw, unless one side
gave check with every move since its first occurrence (that side loses); --max-plies
(counting the opening moves) is a draw.
Faults: illegal move, crash, time (time loss or no answer to usi/isready), protocol (a
stdout line after "usiok" that is not blank and not id/usiok/readyok/option/info/
bestmove/checkmate). A faulted game is lost by the faulting engine; an engine that
crashed or did not stop is started again for the next game. Exit status 1 when any
fault happened.

--pgn-like OUT writes a line a game: RESULT (1 black won, -1 white won, 0 draw),
opening index, black name, white name, the moves (from the opening's start position;
"sfen ... moves ..." for an sfen opening), the reason; tab-separated.

Example: muravo (weights in /tmp/a) against Fairy-Stockfish, 300 ms per move:
  scripts/match.py --engine name=a cmd=build/muravo dir=/tmp/a allow=time= \\
      --engine name=fsf cmd=fairy-stockfish option.Threads=1 option.Hash=64 \\
      --openings /tmp/openings.txt --games 100 --tc byoyomi=300
"""
import argparse
import math
import os
import queue
import shlex
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from usi_client import EngineFailure, UsiProcess, check_moves, find_program  # noqa: E402

USI_REPLIES = ("id", "usiok", "readyok", "option", "info", "bestmove", "checkmate")
START_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
FAULTS = ("illegal", "crash", "time", "protocol")


# ---------------------------------------------------------------- configuration

class EngineConfig:
    def __init__(self, name, command, workdir, options, go_style, allowed=(), tolerance=None):
        self.name, self.command, self.workdir = name, command, workdir
        self.options, self.go_style = options, go_style
        self.tolerance = tolerance  # ms; None: the match's --tolerance
        self.allowed = tuple(allowed)  # further stdout line beginnings taken as harmless
        self.warned = set()  # option names reported as not offered


def parse_engine(words):
    """EngineConfig from KEY=VALUE words; raises ValueError on a bad word."""
    name = workdir = None
    command = None
    options = []
    go_style = "byoyomi"
    allowed = []
    tolerance = None
    for word in words:
        key, eq, value = word.partition("=")
        if not eq:
            raise ValueError(f"engine: '{word}' is not KEY=VALUE")
        if key == "name":
            name = value
        elif key == "cmd":
            command = shlex.split(value)
        elif key == "dir":
            workdir = value
        elif key == "go":
            if value not in ("byoyomi", "movetime"):
                raise ValueError(f"engine: go must be byoyomi or movetime, not '{value}'")
            go_style = value
        elif key == "allow":
            if not value:
                raise ValueError("engine: allow needs a line beginning")
            allowed.append(value)
        elif key == "tolerance":
            if not value.isdigit():
                raise ValueError(f"engine: tolerance must be a number of ms, not '{value}'")
            tolerance = int(value)
        elif key.startswith("option.") and len(key) > len("option."):
            options.append((key[len("option."):], value))
        else:
            raise ValueError(f"engine: unknown key '{key}'")
    if not command:
        raise ValueError("engine: cmd=COMMAND is missing")
    return EngineConfig(name or os.path.basename(command[0]), command, workdir, options, go_style, allowed,
                        tolerance)


def resolve_command(command):
    """The command with its program made absolute (engines run in other directories)."""
    program = command[0]
    if os.sep in program:
        program = os.path.abspath(program)
    else:
        program = find_program(program) or program
    return [program] + command[1:]


class TimeControl:
    def __init__(self, time_ms=0, byoyomi_ms=0, inc_ms=0):
        self.time_ms, self.byoyomi_ms, self.inc_ms = time_ms, byoyomi_ms, inc_ms

    def fixed_per_move(self):
        return self.time_ms == 0 and self.inc_ms == 0

    def __str__(self):
        if self.fixed_per_move():
            return f"{self.byoyomi_ms} ms per move"
        extra = f" + byoyomi {self.byoyomi_ms} ms" if self.byoyomi_ms else ""
        extra += f" + {self.inc_ms} ms per move" if self.inc_ms else ""
        return f"{self.time_ms} ms{extra}"


def parse_tc(text):
    """TimeControl from "time=T,byoyomi=B" / "time=T,inc=I" / "byoyomi=B"; ValueError when bad."""
    values = {"time": 0, "byoyomi": 0, "inc": 0}
    for part in text.split(","):
        key, eq, value = part.strip().partition("=")
        if not eq or key not in values or not value.isdigit():
            raise ValueError(f"time control: bad part '{part}' (time=MS, byoyomi=MS, inc=MS)")
        values[key] = int(value)
    if values["byoyomi"] and values["inc"]:
        raise ValueError("time control: byoyomi and inc do not go together")
    if not any(values.values()):
        raise ValueError("time control: no time at all")
    return TimeControl(values["time"], values["byoyomi"], values["inc"])


class Clock:
    """Both sides' clocks of one game (side 0 black, 1 white), in milliseconds."""

    def __init__(self, tc, tolerance_ms):
        self.tc, self.tolerance_ms = tc, tolerance_ms
        self.left = [float(tc.time_ms), float(tc.time_ms)]

    def allowed(self, side):
        """The longest the side may think on this move (tolerance not included)."""
        return self.left[side] + self.tc.byoyomi_ms

    def go_command(self, side, go_style):
        tc = self.tc
        if tc.fixed_per_move():
            if go_style == "movetime":
                return f"go movetime {tc.byoyomi_ms}"
            return f"go btime 0 wtime 0 byoyomi {tc.byoyomi_ms}"
        line = f"go btime {int(self.left[0])} wtime {int(self.left[1])}"
        if tc.inc_ms:
            return line + f" binc {tc.inc_ms} winc {tc.inc_ms}"
        return line + f" byoyomi {tc.byoyomi_ms}"

    def spend(self, side, elapsed_ms, tolerance_ms=None):
        """Charges a move; False when it took longer than allowed plus the tolerance (the
        clock's own unless given)."""
        tolerance = self.tolerance_ms if tolerance_ms is None else tolerance_ms
        within = elapsed_ms <= self.allowed(side) + tolerance
        self.left[side] = max(0.0, self.left[side] - elapsed_ms)
        if within:
            self.left[side] += self.tc.inc_ms
        return within


# ---------------------------------------------------------------- openings

class Opening:
    def __init__(self, sfen, moves):
        self.sfen, self.moves = sfen, moves  # sfen None: the start position

    def position(self, more=()):
        """The "position" command after the given further moves."""
        moves = self.moves + list(more)
        base = f"position sfen {self.sfen}" if self.sfen else "position startpos"
        return base + (" moves " + " ".join(moves) if moves else "")

    def text(self, more=()):
        moves = " ".join(self.moves + list(more))
        return f"sfen {self.sfen} moves {moves}" if self.sfen else moves


def parse_opening(line):
    """Opening from "MOVES...", "startpos [moves] MOVES..." or "sfen SFEN [moves MOVES...]";
    None for a blank or comment line; ValueError when the form is bad."""
    words = line.split()
    if not words or words[0].startswith("#"):
        return None
    sfen = None
    if words[0] == "sfen":
        if len(words) < 5:
            raise ValueError(f"opening: short sfen in '{line.strip()}'")
        sfen = " ".join(words[1:5])
        words = words[5:]
    elif words[0] == "startpos":
        words = words[1:]
    if words and words[0] == "moves":
        words = words[1:]
    return Opening(sfen, words)


def load_openings(path):
    openings = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            try:
                opening = parse_opening(line)
            except ValueError as e:
                raise ValueError(f"{path}:{number}: {e}")
            if opening is not None:
                openings.append(opening)
    if not openings:
        raise ValueError(f"{path}: no openings")
    return openings


# Game record files that muravo-tools reads (games-to-usi) for --make-openings.
RECORD_SUFFIXES = (".csa", ".kif", ".kifu")


def opening_source_lines(path, tools):
    """RESULT<TAB>MOVES lines of `path`: a CSA or KIF record file (by its name) as
    `muravo-tools games-to-usi` writes its games, with every move checked; any other
    file as it is (self-play lines). ValueError when the tools fail."""
    if not path.lower().endswith(RECORD_SUFFIXES):
        with open(path) as f:
            return f.readlines()
    done = subprocess.run([tools, "games-to-usi", "-", path], capture_output=True, text=True)
    sys.stderr.write(done.stderr)
    if done.returncode != 0:
        raise ValueError(f"{path}: no games read by {tools} games-to-usi")
    return done.stdout.splitlines(True)


def make_openings(lines, plies, count):
    """The first `plies` moves of games in RESULT<TAB>MOVES<TAB>SCORES lines: distinct
    prefixes in file order, at most `count`; shorter games are passed over."""
    seen = set()
    out = []
    for line in lines:
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 2:
            continue
        moves = fields[1].split()
        if len(moves) < plies:
            continue
        prefix = " ".join(moves[:plies])
        if prefix not in seen:
            seen.add(prefix)
            out.append(prefix)
            if len(out) == count:
                break
    return out


def schedule(games, n_openings, first=1):
    """(game number from 1, opening index, engine 1 plays black) for each game, from game
    `first` of the schedule on (to go on with a match that was cut short)."""
    return [(g + 1, (g // 2) % n_openings, g % 2 == 0) for g in range(first - 1, first - 1 + games)]


# ---------------------------------------------------------------- board (repetition, check)

GOLD_STEPS = ((-1, 1), (0, 1), (1, 1), (-1, 0), (1, 0), (0, -1))
KING_STEPS = ((-1, 1), (0, 1), (1, 1), (-1, 0), (1, 0), (-1, -1), (0, -1), (1, -1))
STEPS = {"P": ((0, 1),), "N": ((-1, 2), (1, 2)), "S": ((-1, 1), (0, 1), (1, 1), (-1, -1), (1, -1)),
         "G": GOLD_STEPS, "K": KING_STEPS, "+P": GOLD_STEPS, "+L": GOLD_STEPS, "+N": GOLD_STEPS,
         "+S": GOLD_STEPS, "+B": ((0, 1), (-1, 0), (1, 0), (0, -1)),
         "+R": ((-1, 1), (1, 1), (-1, -1), (1, -1))}
RAYS = {"L": ((0, 1),), "B": ((-1, 1), (1, 1), (-1, -1), (1, -1)),
        "R": ((0, 1), (-1, 0), (1, 0), (0, -1))}
RAYS["+B"], RAYS["+R"] = RAYS["B"], RAYS["R"]


class Board:
    """Just enough of a shogi position to tell repetitions and checks apart; moves are
    taken as legal (the referee checks them first). Squares are (file, rank), 1..9."""

    def __init__(self, sfen=None):
        placement, side, hands = (sfen or START_SFEN).split()[:3]
        self.squares = {}
        for rank, row in enumerate(placement.split("/"), 1):
            file = 9
            promoted = False
            for ch in row:
                if ch.isdigit():
                    file -= int(ch)
                elif ch == "+":
                    promoted = True
                else:
                    piece = ("+" if promoted else "") + ch.upper()
                    self.squares[(file, rank)] = (0 if ch.isupper() else 1, piece)
                    file -= 1
                    promoted = False
        self.side = 0 if side == "b" else 1
        self.hands = [{}, {}]
        count = 0
        for ch in "" if hands == "-" else hands:
            if ch.isdigit():
                count = count * 10 + int(ch)
            else:
                owner = 0 if ch.isupper() else 1
                self.hands[owner][ch.upper()] = self.hands[owner].get(ch.upper(), 0) + (count or 1)
                count = 0

    def play(self, move):
        hand = self.hands[self.side]
        if move[1] == "*":
            hand[move[0]] -= 1
            self.squares[(int(move[2]), ord(move[3]) - 96)] = (self.side, move[0])
        else:
            source = (int(move[0]), ord(move[1]) - 96)
            target = (int(move[2]), ord(move[3]) - 96)
            owner, piece = self.squares.pop(source)
            captured = self.squares.get(target)
            if captured:
                base = captured[1][-1]
                hand[base] = hand.get(base, 0) + 1
            self.squares[target] = (owner, "+" + piece if move.endswith("+") else piece)
        self.side ^= 1

    def key(self):
        hands = tuple(tuple(sorted((k, v) for k, v in h.items() if v)) for h in self.hands)
        return (tuple(sorted(self.squares.items())), hands, self.side)

    def in_check(self, side):
        """True when side's king is attacked."""
        king = next((sq for sq, (owner, piece) in self.squares.items() if owner == side and piece == "K"), None)
        if king is None:
            return False
        for (file, rank), (owner, piece) in self.squares.items():
            if owner == side:
                continue
            forward = -1 if owner == 0 else 1
            for df, dr in STEPS.get(piece, ()):
                if (file + df, rank + dr * forward) == king:
                    return True
            for df, dr in RAYS.get(piece, ()):
                f, r = file + df, rank + dr * forward
                while 1 <= f <= 9 and 1 <= r <= 9:
                    if (f, r) == king:
                        return True
                    if (f, r) in self.squares:
                        break
                    f, r = f + df, r + dr * forward
        return False


class RepetitionWatch:
    """Positions of one game; tells the fourth occurrence and perpetual check apart."""

    def __init__(self, board):
        self.history = [(board.key(), board.in_check(board.side))]

    def add(self, board):
        """After a move: None, or (result for black 1/-1/0, reason) on the fourth occurrence."""
        key = board.key()
        self.history.append((key, board.in_check(board.side)))
        seen = [i for i, (k, _) in enumerate(self.history) if k == key]
        if len(seen) < 4:
            return None
        span = self.history[seen[0] + 1:]
        for checker in (0, 1):
            # The positions the checker's moves made: has every one the other side in check?
            made = [checked for k, checked in span if k[2] != checker]
            if made and all(made):
                return (-1 if checker == 0 else 1), "perpetual check"
        return 0, "repetition"


# ---------------------------------------------------------------- results

def elo_from_score(score):
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_interval(wins, losses, draws, clamp=0.001):
    """(Elo difference, low, high) of a 95% interval from the per-game scores' variance;
    scores are clamped to [clamp, 1 - clamp] (about +-1200 Elo)."""
    n = wins + losses + draws
    if n == 0:
        return 0.0, 0.0, 0.0
    score = (wins + 0.5 * draws) / n
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)

    def elo(s):
        return elo_from_score(min(max(s, clamp), 1 - clamp)) + 0.0  # no "-0"
    return elo(score), elo(score - margin), elo(score + margin)


class GameResult:
    def __init__(self, number, opening_index, e1_black, names, result, reason, moves, fault=None, detail=""):
        self.number, self.opening_index, self.e1_black = number, opening_index, e1_black
        self.names = names  # (black, white)
        self.result = result  # for black: 1, -1, 0
        self.reason, self.moves = reason, moves  # reason: a short word or two
        self.fault = fault  # (engine index, kind) or None
        self.detail = detail

    def for_engine1(self):
        return self.result if self.e1_black else -self.result


class Timing:
    """Per engine: the average and the longest move, and the closest approach to the limit."""

    def __init__(self):
        self.total, self.count = 0.0, 0  # for the average: equal-time comparisons need it
        self.longest = (0.0, 0.0)  # (elapsed, allowed) in ms
        self.tightest = None  # (allowed - elapsed, elapsed, allowed)
        self.lock = threading.Lock()  # workers share it

    def add(self, elapsed, allowed):
        with self.lock:
            self.total += elapsed
            self.count += 1
            if elapsed > self.longest[0]:
                self.longest = (elapsed, allowed)
            if self.tightest is None or allowed - elapsed < self.tightest[0]:
                self.tightest = (allowed - elapsed, elapsed, allowed)

    def __str__(self):
        if self.tightest is None:
            return "no moves"
        text = f"longest move {self.longest[0]:.0f} ms (allowed {self.longest[1]:.0f})"
        if self.tightest[2] != self.longest[1]:
            text += f", closest to the limit {self.tightest[1]:.0f} of {self.tightest[2]:.0f} ms"
        return text + f"; average {self.total / self.count:.0f} ms over {self.count} moves"


def engine1_score(results):
    """(wins, losses, draws) of engine 1."""
    w = sum(1 for r in results if r.for_engine1() == 1)
    l_ = sum(1 for r in results if r.for_engine1() == -1)
    return w, l_, len(results) - w - l_


def summary(results, names, timings):
    """The end-of-match text."""
    w, l_, d = engine1_score(results)
    lines = [f"{names[0]} vs {names[1]}: {len(results)} games, +{w} -{l_} ={d}"]
    if results:
        score = (w + 0.5 * d) / len(results)
        elo, low, high = elo_interval(w, l_, d)
        lines.append(f"score {100 * score:.1f}% for {names[0]}; Elo {elo:+.0f} (95% {low:+.0f} .. {high:+.0f})")
    for colour, black in (("black", True), ("white", False)):
        part = [r.for_engine1() for r in results if r.e1_black == black]
        lines.append(f"{names[0]} as {colour}: +{part.count(1)} -{part.count(-1)} ={part.count(0)}")
    reasons = {}
    for r in results:
        reasons[r.reason] = reasons.get(r.reason, 0) + 1
    lines.append("endings: " + ", ".join(f"{k} {v}" for k, v in sorted(reasons.items())))
    for i, name in enumerate(names):
        counts = {k: sum(1 for r in results if r.fault == (i, k)) for k in FAULTS}
        lines.append(f"{name}: faults " + ", ".join(f"{k} {v}" for k, v in counts.items())
                     + f"; {timings[i]}")
    return "\n".join(lines)


# ---------------------------------------------------------------- playing

class Fault(Exception):
    def __init__(self, engine, kind, detail):
        super().__init__(detail)
        self.engine, self.kind = engine, kind


class Player:
    """One engine of one worker: its process, started (again) when needed."""

    def __init__(self, index, config, workdir, log_path, args):
        self.index, self.config, self.workdir, self.log_path = index, config, workdir, log_path
        self.args = args
        self.proc = None
        self.tolerance = args.tolerance if config.tolerance is None else config.tolerance

    def fault(self, kind, detail):
        return Fault(self.index, kind, f"{self.config.name}: {detail}")

    def _expect(self, prefix, timeout):
        """Waits for a line; the lines before it must be USI replies."""
        seen = []
        try:
            found = self.proc.expect(prefix, timeout, seen=seen)
        except EngineFailure as e:
            if e.kind == "crash":
                self.stop_process()
                raise self.fault("crash", str(e))
            raise self.fault("time", str(e))
        self._check_lines(seen)
        return found

    def _check_lines(self, lines):
        for line in lines:
            if line.startswith("Unknown command: gameover"):
                continue  # "gameover" only informs; an engine that does not know it loses nothing
            if line.startswith(self.config.allowed):
                continue
            if line.strip() and line.split()[0] not in USI_REPLIES:
                raise self.fault("protocol", f"unexpected line '{line[:120]}'")

    def send(self, text):
        try:
            self.proc.send(text)
        except EngineFailure as e:
            self.stop_process()
            raise self.fault("crash", str(e))

    def new_game(self):
        """Starts the engine if need be, then isready and usinewgame."""
        if self.proc is None:
            self.proc = UsiProcess(self.config.command, cwd=self.workdir, name=self.config.name,
                                   stderr_log=self.log_path)
            self.send("usi")
            seen = []
            try:
                self.proc.expect("usiok", self.args.init_timeout, seen=seen)  # banners before usiok are let be
            except EngineFailure as e:
                self.stop_process()
                raise self.fault("crash" if e.kind == "crash" else "time", str(e))
            offered = {line.split(" type ")[0][len("option name "):] for line in seen
                       if line.startswith("option name ")}
            for name, value in self.config.options:
                if offered and name not in offered:
                    # A misspelt name would only cost every game; the engine's list is the truth.
                    if name in self.config.warned:
                        continue
                    self.config.warned.add(name)
                    print(f"warning: {self.config.name} offers no option '{name}' (it offers: "
                          f"{', '.join(sorted(offered))}); not sent", file=sys.stderr, flush=True)
                    continue
                self.send(f"setoption name {name} value {value}")
        self.send("isready")
        try:
            self._expect("readyok", self.args.init_timeout)
        except Fault:
            self.stop_process()  # its state is unknown
            raise
        self.send("usinewgame")

    def think(self, position, go, allowed_ms):
        """(bestmove word, elapsed ms); no reply by allowed + tolerance is a time loss."""
        self.send(position)
        start = time.monotonic()
        self.send(go)
        try:
            arrival, line = self._expect("bestmove", (allowed_ms + self.tolerance) / 1000.0)
        except Fault as f:
            if f.kind == "time":
                late = self._stop_search()
                answer = f"; answered after {(late - start) * 1000:.0f} ms" if late else "; no answer to stop"
                f.args = (f"{self.config.name}: no move within {allowed_ms:.0f} ms "
                          f"+ {self.tolerance} ms tolerance{answer}",)
            raise
        words = line.split()
        return (words[1] if len(words) > 1 else ""), (arrival - start) * 1000.0

    def _stop_search(self):
        """After a time loss: "stop", and the late move's arrival time; an engine that keeps
        thinking is ended (None)."""
        try:
            self.proc.send("stop")
            return self.proc.expect("bestmove", self.args.stop_grace)[0]
        except EngineFailure:
            self.stop_process()
            return None

    def game_over(self, outcome):
        if self.proc is not None:
            try:
                self.proc.send("gameover " + outcome)
            except EngineFailure:
                self.stop_process()

    def stop_process(self):
        if self.proc is not None:
            self.proc.kill()
            self.proc = None

    def quit(self):
        """Ends the engine; a fault kind when it did not end cleanly, else None."""
        if self.proc is None:
            return None
        status = self.proc.quit()
        self.proc = None
        return None if status == 0 else ("time" if status is None else "crash")


def play_game(entry, openings, players_by_index, args, timings):
    """Plays one scheduled game; returns a GameResult."""
    number, opening_index, e1_black = entry
    opening = openings[opening_index]
    players = [players_by_index[0], players_by_index[1]] if e1_black else \
        [players_by_index[1], players_by_index[0]]
    names = (players[0].config.name, players[1].config.name)
    board = Board(opening.sfen)
    for move in opening.moves:
        board.play(move)
    watch = RepetitionWatch(board)
    clock = Clock(args.time_control, args.tolerance)
    moves = []
    result = reason = None
    fault = None
    detail = ""
    try:
        for p in players:
            p.new_game()
        while result is None:
            if len(opening.moves) + len(moves) >= args.max_plies:
                result, reason = 0, "max plies"
                break
            side = board.side
            mover = players[side]
            allowed = clock.allowed(side)
            word, elapsed = mover.think(opening.position(moves), clock.go_command(side, mover.config.go_style),
                                        allowed)
            timings[mover.index].add(elapsed, allowed)
            if not clock.spend(side, elapsed, mover.tolerance):
                raise mover.fault("time", f"took {elapsed:.0f} ms of {allowed:.0f} allowed")
            win_for_mover = 1 if side == 0 else -1
            if word == "resign":
                result, reason = -win_for_mover, "resign"
            elif word == "win":
                result, reason = win_for_mover, "declared win (unverified)"
            else:
                replies = check_moves(args.tools, opening.moves + moves + [word], opening.sfen)
                if replies is None:
                    raise mover.fault("illegal", f"illegal move '{word}' after: {opening.text(moves)}")
                moves.append(word)
                board.play(word)
                if replies == 0:
                    result, reason = win_for_mover, "mate"
                else:
                    ending = watch.add(board)
                    if ending:
                        result, reason = ending
    except Fault as f:
        fault = (f.engine, f.kind)
        loser_side = 0 if players[0].index == f.engine else 1
        result = -1 if loser_side == 0 else 1
        reason, detail = f"{f.kind} fault", str(f)
    for side, p in enumerate(players):
        won = (result == 1) == (side == 0)
        p.game_over("draw" if result == 0 else ("win" if won else "lose"))
    r = GameResult(number, opening_index, e1_black, names, result, reason, moves, fault, detail)
    r.plies = len(opening.moves) + len(moves)
    return r


def game_line(r):
    text = {1: "1-0", -1: "0-1", 0: "1/2"}[r.result]
    return (f"game {r.number:4d}: opening {r.opening_index:3d}  {r.names[0]} (black) - {r.names[1]} (white)  "
            f"{text}  {r.reason}, {r.plies} plies" + (f" ({r.detail})" if r.detail else ""))


def shadow_dir(workdir, root, worker):
    """A directory for one worker: links to workdir's files and a log/ of its own."""
    path = os.path.join(root, f"worker{worker}")
    os.makedirs(os.path.join(path, "log"), exist_ok=True)
    for entry in os.listdir(workdir):
        if entry != "log" and not os.path.lexists(os.path.join(path, entry)):
            os.symlink(os.path.abspath(os.path.join(workdir, entry)), os.path.join(path, entry))
    return path


def progress_line(results, total, elapsed):
    """Games done of the total, the running score and Elo, the rate and the time left."""
    done = len(results)
    w, l_, d = engine1_score(results)
    elo, low, high = elo_interval(w, l_, d)
    return (f"match: {done} of {total} games, +{w} -{l_} ={d}, Elo {elo:+.0f} ({low:+.0f} .. {high:+.0f}), "
            f"{elapsed / done:.0f} s a game, {elapsed * (total - done) / done / 60:.0f} min left")


def draw_plot(args):
    """The running Elo picture of the record so far (plot_match.py); a failure only warns."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plot_match.py")
    done = subprocess.run([sys.executable, script, args.pgn_like, args.plot], capture_output=True, text=True)
    if done.returncode != 0:
        print(f"plot: {done.stderr.strip() or done.stdout.strip()}", file=sys.stderr, flush=True)


def run_match(args, configs, openings):
    entries = schedule(args.games, len(openings), args.first_game)
    todo = queue.Queue()
    for entry in entries:
        todo.put(entry)
    results = []
    timings = [Timing(), Timing()]
    lock = threading.Lock()
    quit_faults = []
    pgn = open(args.pgn_like, "w") if args.pgn_like else None
    started = time.monotonic()

    def worker(number):
        players = []
        for i, config in enumerate(configs):
            workdir = config.workdir
            if workdir and args.concurrency > 1:
                workdir = shadow_dir(workdir, os.path.join(args.work_root, f"engine{i + 1}"), number)
            log = None
            if args.log_dir:
                log = os.path.join(args.log_dir, f"engine{i + 1}-{config.name}-w{number}.log")
            players.append(Player(i, config, workdir, log, args))
        while True:
            try:
                entry = todo.get_nowait()
            except queue.Empty:
                break
            r = play_game(entry, openings, players, args, timings)
            with lock:
                results.append(r)
                print(game_line(r), flush=True)
                if pgn:
                    pgn.write(f"{r.result}\t{r.opening_index}\t{r.names[0]}\t{r.names[1]}\t"
                              f"{openings[r.opening_index].text(r.moves)}\t{r.reason}"
                              + (f": {r.detail}" if r.detail else "") + "\n")
                    pgn.flush()
                    if args.plot and len(results) % 10 == 0:
                        draw_plot(args)
                print(progress_line(results, len(entries), time.monotonic() - started), file=sys.stderr, flush=True)
        for p in players:
            kind = p.quit()
            if kind:
                with lock:
                    quit_faults.append((p.index, kind))
                    print(f"{p.config.name} did not end cleanly on quit ({kind})", flush=True)

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(args.concurrency)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if pgn:
        pgn.close()
    results.sort(key=lambda r: r.number)
    return results, timings, quit_faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--engine", nargs="+", action="append", metavar="KEY=VALUE", default=[])
    parser.add_argument("--openings", help="one opening a line (USI moves from the start position)")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--tc", default="byoyomi=1000", help="time control (see below)")
    parser.add_argument("--tolerance", type=int, default=100, help="ms a move may exceed its time")
    parser.add_argument("--max-plies", type=int, default=256, help="a game this long is a draw")
    parser.add_argument("--init-timeout", type=float, default=120, help="seconds for usiok/readyok")
    parser.add_argument("--stop-grace", type=float, default=5,
                        help="seconds an engine out of time gets to answer \"stop\"")
    parser.add_argument("--concurrency", type=int, default=1, help="games played at once")
    parser.add_argument("--first-game", type=int, default=1,
                        help="start at this game of the schedule (to go on with a match cut short)")
    parser.add_argument("--tools", default="build/muravo-tools", help="muravo-tools (move legality)")
    parser.add_argument("--pgn-like", help="file for every game, one a line")
    parser.add_argument("--log-dir", help="directory for the engines' error output")
    parser.add_argument("--plot", metavar="PNG", help="draw the running Elo with its interval (needs --pgn-like "
                                                      "and gnuplot), every 10 games and at the end")
    parser.add_argument("--make-openings", metavar="OUT", help="write an openings file and stop")
    parser.add_argument("--from", dest="source",
                        help="self-play file, or CSA/KIF records (.csa, .kif, .kifu), for --make-openings")
    parser.add_argument("--plies", type=int, default=16)
    parser.add_argument("--count", type=int, default=100)
    args = parser.parse_args(argv)

    if args.make_openings:
        if not args.source:
            parser.error("--make-openings needs --from FILE")
        try:
            lines = make_openings(opening_source_lines(args.source, args.tools), args.plies, args.count)
        except (OSError, ValueError) as e:
            print(f"match.py: {e}", file=sys.stderr)
            return 1
        with open(args.make_openings, "w") as f:
            f.writelines(line + "\n" for line in lines)
        print(f"{len(lines)} openings of {args.plies} plies written to {args.make_openings}")
        return 0

    if len(args.engine) != 2:
        parser.error("give two engines (--engine KEY=VALUE ...)")
    try:
        configs = [parse_engine(words) for words in args.engine]
        args.time_control = parse_tc(args.tc)
        openings = load_openings(args.openings) if args.openings else [Opening(None, [])]
    except (ValueError, OSError) as e:
        parser.error(str(e))
    if configs[0].name == configs[1].name:
        configs[1].name += "-2"
    if args.plot and not args.pgn_like:
        parser.error("--plot needs --pgn-like FILE")
    if args.games < 1 or args.concurrency < 1 or args.first_game < 1:
        parser.error("--games, --concurrency and --first-game must be at least 1")
    args.tools = os.path.abspath(args.tools)
    for config in configs:
        config.command = resolve_command(config.command)
        if config.workdir and not os.path.isdir(config.workdir):
            parser.error(f"engine {config.name}: no directory {config.workdir}")
    used = sorted({entry[1] for entry in schedule(args.games, len(openings), args.first_game)})
    for i in used:
        if check_moves(args.tools, openings[i].moves, openings[i].sfen) is None:
            parser.error(f"opening {i} is not legal: {openings[i].text()}")
    if args.log_dir:
        os.makedirs(args.log_dir, exist_ok=True)
    args.concurrency = min(args.concurrency, args.games)

    print(f"{configs[0].name} vs {configs[1].name}: {args.games} games, {args.time_control}, "
          f"{len(openings)} openings, max {args.max_plies} plies", flush=True)
    with tempfile.TemporaryDirectory() as root:
        args.work_root = root
        results, timings, quit_faults = run_match(args, configs, openings)
    print(summary(results, [s.name for s in configs], timings))
    if args.plot and results:
        draw_plot(args)
    for index, kind in quit_faults:
        print(f"{configs[index].name}: {kind} fault on quit")
    return 1 if quit_faults or any(r.fault for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
