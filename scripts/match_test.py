#!/usr/bin/env python3
"""Tests of match.py's parts that need no engine: Elo, openings, clocks, repetitions, reply times."""
import os
import queue
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402
import usi_client  # noqa: E402


class ReplyTimeTest(unittest.TestCase):
    """A reply is judged by when it came, not by when the referee's thread got to it."""

    class SlowQueue(queue.Queue):
        def get(self, block=True, timeout=None):  # a starved reader of the queue
            time.sleep(0.05)
            return super().get(block=False)

    def engine(self, *lines):
        p = usi_client.UsiProcess.__new__(usi_client.UsiProcess)
        p.name, p.held, p.recent, p.stderr_lines = "engine", None, [], []
        p.lines = self.SlowQueue()
        now = time.monotonic()
        for delay, text in lines:
            p.lines.put((now + delay, text))
        return p

    def test_a_reply_that_came_in_time_counts_when_read_late(self):
        p = self.engine(*[(0.0, f"info depth {d}") for d in range(1, 6)], (0.0, "bestmove 7g7f"))
        self.assertEqual(p.expect("bestmove", 0.1)[1], "bestmove 7g7f")

    def test_a_late_reply_is_a_timeout_and_waits_for_the_next_read(self):
        p = self.engine((0.0, "info depth 1"), (0.5, "bestmove 7g7f"))
        with self.assertRaises(usi_client.EngineFailure) as caught:
            p.expect("bestmove", 0.1)
        self.assertEqual(caught.exception.kind, "timeout")
        self.assertEqual(p.expect("bestmove", 1)[1], "bestmove 7g7f")


class EloTest(unittest.TestCase):
    def test_even_and_known_scores(self):
        for (w, l, d), elo in (((5, 5, 0), 0.0), ((3, 1, 0), 190.85), ((1, 3, 0), -190.85),
                               ((0, 0, 10), 0.0)):
            self.assertAlmostEqual(match.elo_interval(w, l, d)[0], elo, places=1)

    def test_interval_from_trinomial_variance(self):
        # 60 wins, 20 losses, 20 draws: score 0.7, variance (60*.09 + 20*.04 + 20*.49)/100 = 0.16.
        elo, low, high = match.elo_interval(60, 20, 20)
        margin = 1.96 * (0.16 / 100) ** 0.5
        self.assertAlmostEqual(elo, match.elo_from_score(0.7))
        self.assertAlmostEqual(low, match.elo_from_score(0.7 - margin))
        self.assertAlmostEqual(high, match.elo_from_score(0.7 + margin))
        # Draws narrow the interval against the same score without them.
        _, low_decisive, _ = match.elo_interval(70, 30, 0)
        self.assertGreater(low, low_decisive)

    def test_all_wins_or_losses_are_clamped(self):
        self.assertEqual(match.elo_interval(4, 0, 0), (match.elo_from_score(0.999),) * 3)
        self.assertEqual(match.elo_interval(0, 4, 0), (match.elo_from_score(0.001),) * 3)
        self.assertEqual(match.elo_interval(0, 0, 0), (0.0, 0.0, 0.0))


class ReportTest(unittest.TestCase):
    """What equal-time comparisons and the match picture read: average move times and the
    running score from the game record, whatever colour the engine had."""

    def test_average_move_time(self):
        t = match.Timing()
        for elapsed in (100, 300, 800):
            t.add(elapsed, 1000)
        self.assertTrue(str(t).endswith("average 400 ms over 3 moves"), str(t))

    def test_running_score_follows_the_engine_through_colour_swaps(self):
        import plot_match
        record = "1\t0\ta\tb\tmoves\tmate\n1\t0\tb\ta\tmoves\tresign\n0\t1\ta\tb\tmoves\tmax plies\n"
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write(record)
        try:
            rows, names = plot_match.running(f.name, None)
            self.assertEqual(names, ("a", "b"))
            self.assertEqual([r[:4] for r in rows], [(1, 1, 0, 0), (2, 1, 1, 0), (3, 1, 1, 1)])
            self.assertEqual(rows[-1][4:], match.elo_interval(1, 1, 1))
            rows, _ = plot_match.running(f.name, "b")
            self.assertEqual(rows[-1][:4], (3, 1, 1, 1))
            with self.assertRaises(SystemExit):
                plot_match.running(f.name, "c")
        finally:
            os.remove(f.name)

    def test_skill_ladder_reads_the_summary_match_prints(self):
        import skill_ladder
        results = [match.GameResult(0, 0, True, ("a", "b"), 1, "mate", []),
                   match.GameResult(1, 0, False, ("b", "a"), -1, "time fault", [], fault=(1, "time")),
                   match.GameResult(2, 1, True, ("a", "b"), 0, "max plies", [])]
        timings = [match.Timing(), match.Timing()]
        for elapsed in (10, 30):
            timings[0].add(elapsed, 200)
        timings[1].add(120, 200)
        figures = skill_ladder.parse_summary(match.summary(results, ["a", "b"], timings))
        self.assertEqual((figures["games"], figures["wins"], figures["losses"], figures["draws"]), (3, 2, 0, 1))
        self.assertAlmostEqual(figures["score"], 83.3)
        self.assertEqual(figures["elo"], round(match.elo_interval(2, 0, 1)[0]))
        self.assertEqual(figures["sides"], [{"faults": 0, "average_ms": 20}, {"faults": 1, "average_ms": 120}])
        row = skill_ladder.table([(3, 1, figures)]).splitlines()[-1]
        self.assertTrue(row.startswith("| 3 | 1 | 3 | +2 -0 =1 | 83.3% |"), row)
        self.assertTrue(row.endswith("| 20 | 120 | 1 |"), row)


class OpeningsTest(unittest.TestCase):
    def test_forms(self):
        for line, sfen, moves in (("7g7f 3c3d\n", None, ["7g7f", "3c3d"]),
                                  ("startpos moves 7g7f", None, ["7g7f"]),
                                  ("sfen 9/9/9/9/4k4/9/9/9/4K4 b G 1 moves G*5f", "9/9/9/9/4k4/9/9/9/4K4 b G 1",
                                   ["G*5f"]),
                                  ("sfen 9/9/9/9/4k4/9/9/9/4K4 w - 1", "9/9/9/9/4k4/9/9/9/4K4 w - 1", [])):
            opening = match.parse_opening(line)
            self.assertEqual((opening.sfen, opening.moves), (sfen, moves), line)
        for line in ("", "  \n", "# comment"):
            self.assertIsNone(match.parse_opening(line))
        with self.assertRaises(ValueError):
            match.parse_opening("sfen 9/9/9 b")

    def test_position_commands(self):
        self.assertEqual(match.Opening(None, []).position(), "position startpos")
        self.assertEqual(match.Opening(None, ["7g7f"]).position(["3c3d"]), "position startpos moves 7g7f 3c3d")
        self.assertEqual(match.Opening("S b - 1", []).position(["1a1b"]), "position sfen S b - 1 moves 1a1b")

    def test_make_openings_takes_distinct_prefixes_in_order(self):
        lines = ["1\t7g7f 3c3d 2g2f\t0 0 0 0\n", "-1\t7g7f 3c3d 2g2f 8c8d\t0\n", "0\t7g7f\t0 0\n",
                 "1\t2g2f 8c8d 2f2e\t0\n", "1\t7g7f 3c3d 6g6f\t0\n"]
        self.assertEqual(match.make_openings(lines, 2, 10), ["7g7f 3c3d", "2g2f 8c8d"])
        self.assertEqual(match.make_openings(lines, 3, 2), ["7g7f 3c3d 2g2f", "2g2f 8c8d 2f2e"])

    @unittest.skipUnless(os.path.isfile(os.environ.get("MURAVO_TOOLS", "")), "MURAVO_TOOLS names no muravo-tools")
    def test_openings_from_kif_records_match_their_csa_twins(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
        tools = os.environ["MURAVO_TOOLS"]
        kif = match.opening_source_lines(os.path.join(root, "kif", "gps-fs-games.kif"), tools)
        csa = [line for i in range(1, 11)
               for line in match.opening_source_lines(os.path.join(root, "games", f"gps-fs-game-{i:04d}.csa"), tools)]
        self.assertEqual(len(kif), 10)
        self.assertEqual(kif, csa)
        self.assertEqual(match.make_openings(kif, 6, 3), match.make_openings(csa, 6, 3))
        self.assertEqual(len(match.make_openings(kif, 6, 3)), 3)
        with self.assertRaises(ValueError):
            match.opening_source_lines(os.path.join(root, "perft.kif"), tools)  # not there

    def test_schedule_swaps_colours_and_cycles(self):
        self.assertEqual(match.schedule(5, 2), [(1, 0, True), (2, 0, False), (3, 1, True), (4, 1, False),
                                                (5, 0, True)])


class EngineConfigTest(unittest.TestCase):
    def test_words(self):
        config = match.parse_engine(["name=fsf", "cmd=wine 'a b.exe'", "option.Move Overhead=10",
                                   "option.USI_Hash=64", "go=movetime", "allow=time=", "tolerance=300"])
        self.assertEqual((config.name, config.command, config.go_style), ("fsf", ["wine", "a b.exe"], "movetime"))
        self.assertEqual(config.options, [("Move Overhead", "10"), ("USI_Hash", "64")])
        self.assertEqual((config.allowed, config.tolerance), (("time=",), 300))
        self.assertEqual(match.parse_engine(["cmd=/usr/games/gpsusi"]).name, "gpsusi")
        self.assertIsNone(match.parse_engine(["cmd=x"]).tolerance)
        for words in (["name=x"], ["cmd=x", "threads"], ["cmd=x", "go=depth"], ["cmd=x", "colour=b"],
                      ["cmd=x", "tolerance=-5"], ["cmd=x", "tolerance=soon"]):
            with self.assertRaises(ValueError, msg=words):
                match.parse_engine(words)


class ClockTest(unittest.TestCase):
    def test_parse(self):
        for text, fields in (("byoyomi=300", (0, 300, 0)), ("time=60000,byoyomi=1000", (60000, 1000, 0)),
                             ("time=30000, inc=1000", (30000, 0, 1000)), ("time=5000", (5000, 0, 0))):
            tc = match.parse_tc(text)
            self.assertEqual((tc.time_ms, tc.byoyomi_ms, tc.inc_ms), fields, text)
        for text in ("", "time=1,byoyomi=1,inc=1", "moves=40", "byoyomi=-1", "time=0"):
            with self.assertRaises(ValueError, msg=text):
                match.parse_tc(text)

    def test_fixed_time_per_move(self):
        clock = match.Clock(match.parse_tc("byoyomi=300"), 100)
        self.assertEqual(clock.go_command(0, "byoyomi"), "go btime 0 wtime 0 byoyomi 300")
        self.assertEqual(clock.go_command(1, "movetime"), "go movetime 300")
        self.assertTrue(clock.spend(0, 399))
        self.assertFalse(clock.spend(0, 401))
        self.assertTrue(clock.spend(1, 401, tolerance_ms=300))  # an engine's own tolerance
        self.assertFalse(clock.spend(1, 301, tolerance_ms=0))
        self.assertEqual(clock.allowed(0), 300)

    def test_byoyomi_after_the_main_time(self):
        clock = match.Clock(match.parse_tc("time=1000,byoyomi=500"), 0)
        self.assertEqual(clock.allowed(0), 1500)
        self.assertTrue(clock.spend(0, 700))
        self.assertEqual(clock.go_command(1, "movetime"), "go btime 300 wtime 1000 byoyomi 500")
        self.assertTrue(clock.spend(0, 800))  # 300 left + 500 byoyomi
        self.assertEqual(clock.allowed(0), 500)
        self.assertFalse(clock.spend(0, 501))

    def test_fischer_credits_the_increment_after_the_move(self):
        clock = match.Clock(match.parse_tc("time=1000,inc=200"), 50)
        self.assertEqual(clock.go_command(0, "byoyomi"), "go btime 1000 wtime 1000 binc 200 winc 200")
        self.assertTrue(clock.spend(1, 900))
        self.assertEqual(clock.left, [1000, 300])
        self.assertTrue(clock.spend(1, 350))  # within the tolerance: nothing left, then the increment
        self.assertEqual(clock.left[1], 200)
        self.assertFalse(clock.spend(1, 251))

    def test_sudden_death(self):
        clock = match.Clock(match.parse_tc("time=1000"), 0)
        self.assertTrue(clock.spend(0, 1000))
        self.assertFalse(clock.spend(0, 1))


class RepetitionTest(unittest.TestCase):
    def play(self, sfen, moves):
        board = match.Board(sfen)
        watch = match.RepetitionWatch(board)
        endings = []
        for m in moves:
            board.play(m)
            endings.append(watch.add(board))
        return board, endings

    def test_fourth_occurrence_is_a_draw(self):
        shuffle = ["5i5h", "5a5b", "5h5i", "5b5a"] * 3
        _, endings = self.play(None, shuffle)
        self.assertEqual(endings[:-1], [None] * 11)
        self.assertEqual(endings[-1], (0, "repetition"))

    def test_perpetual_check_loses(self):
        # Black's rook checks the white king on every move of the cycle; white escapes and returns.
        sfen = "4k4/9/9/9/9/9/9/9/R3K4 b - 1"
        cycle = ["9i9a"] + ["5a5b", "9a9b", "5b5a", "9b9a"] * 3
        _, endings = self.play(sfen, cycle)
        self.assertEqual(endings[-1], (-1, "perpetual check"))

    def test_board_moves_captures_and_checks(self):
        board, _ = self.play(None, ["7g7f", "3c3d", "8h2b+", "3a2b", "B*5e"])
        self.assertEqual(board.hands[0], {"B": 0})
        self.assertEqual(board.hands[1], {"B": 1})
        self.assertEqual(board.squares[(2, 2)], (1, "S"))
        self.assertEqual(board.squares[(5, 5)], (0, "B"))
        for sfen, side, checked in (("4k4/9/9/9/9/9/9/9/4K3R w - 1", 1, False),
                                    ("4k3R/9/9/9/9/9/9/9/4K4 w - 1", 1, True),
                                    ("4k4/9/9/9/4L4/9/9/9/4K4 w - 1", 1, True),    # lance up the file
                                    ("4k4/9/9/9/4l4/9/9/9/4K4 b - 1", 0, True),
                                    ("4k4/9/4P4/9/4L4/9/9/9/4K4 w - 1", 1, False),  # blocked
                                    ("4k4/3N5/9/9/9/9/9/9/4K4 w - 1", 1, False),   # knight moves away
                                    ("4k4/9/3N5/9/9/9/9/9/4K4 w - 1", 1, True),
                                    ("4k4/4+P4/9/9/9/9/9/9/4K4 w - 1", 1, True),
                                    ("4k4/9/9/9/9/9/9/9/+b3K4 b - 1", 0, False),
                                    ("4k4/9/9/9/9/9/9/5+r3/4K4 b - 1", 0, True)):
            self.assertEqual(match.Board(sfen).in_check(side), checked, sfen)


if __name__ == "__main__":
    unittest.main()
