#!/usr/bin/env bash
# Refereed soak: games of one muravo build (meant for the sanitizer build) against
# Fairy-Stockfish and GPSShogi, in TEST mode (fixed time per move, pondering) and in the
# standard USI mode under a real clock (main time, then byoyomi), from varied openings.
# Every move is judged by scripts/match.py's referee; any illegal move, crash, time loss,
# protocol fault or sanitizer report fails the soak (exit 1).
#   scripts/soak.sh [--games N] [--ms MS] [--tolerance MS] [--engine FILE] [--tools FILE]
#                   [--out DIR] [--opponents fsf,gps]
# --games: games per leg (one leg per opponent and mode; default 50, so 200 in all).
# --ms: time per move (default 200); the USI legs start with a main time of 20 moves' worth.
# --tolerance: ms a move may exceed its time (default 100; more on a busy machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
games=50
ms=200
tolerance=100
engine=$root/build-asan/muravo
tools=$root/build/muravo-tools
out=
opponents=fsf,gps
while [ $# -gt 0 ]; do
  case $1 in
    --games) games=$2; shift 2 ;;
    --ms) ms=$2; shift 2 ;;
    --tolerance) tolerance=$2; shift 2 ;;
    --engine) engine=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --opponents) opponents=$2; shift 2 ;;
    *) echo "soak: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
for f in "$engine" "$tools"; do
  [ -x "$f" ] || { echo "soak: no program at $f" >&2; exit 2; }
done
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
tools=$(cd "$(dirname "$tools")" && pwd)/$(basename "$tools")
if [ -z "$out" ]; then out=$(mktemp -d); trap 'rm -rf "$out"' EXIT; fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Two working folders on the default data: one per mode, the big files shared.
"$root/scripts/prepare_bench_dir.sh" "$tools" "$out/test"
mkdir -p "$out/usi/log"
for f in "$out"/test/*; do
  [ -f "$f" ] && ln -sf "$f" "$out/usi/$(basename "$f")"
done
# TEST mode searches for exactly its set time and answers a little later (pondering
# stopped, logs written; tens of ms under the sanitizer), so, as under a server's
# byoyomi, it is set 50 ms short of the time per move.
printf 'Muravo\nTEST 0 %d\n' "$((ms > 100 ? ms - 50 : ms / 2))" >"$out/test/setting.txt"
printf 'Muravo\nUSI\n' >"$out/usi/setting.txt"
python3 "$root/scripts/match.py" --make-openings "$out/openings.txt" \
  --from "$root/data/selfplay-labelled.txt" --plies 16 --count 100 >/dev/null

status=0
legs=0
for opponent in ${opponents//,/ }; do
  case $opponent in
    # Fairy-Stockfish spends its whole byoyomi unless it keeps time back for the pipe,
    # and even then overruns a short one now and then; its time is not under test.
    fsf) opp=(--engine name=fsf cmd=fairy-stockfish option.Threads=1 option.Hash=64
              "option.Move Overhead=100" tolerance=$((tolerance + 300))) ;;
    # gpsusi writes its options to a shared file: every one is set each time. Under a
    # short byoyomi it answers 400 to 600 ms late and has no option to keep time back;
    # its own time is not what the soak tests, so it gets a second more.
    gps) opp=(--engine name=gps cmd=gpsusi option.Thread=1 option.BookDepth=0 option.LimitDepth=10
              option.MultiPVWidth=0 option.Verbose=0 tolerance=$((tolerance + 1000))) ;;
    *) echo "soak: unknown opponent '$opponent'" >&2; exit 2 ;;
  esac
  for mode in test usi; do
    if [ "$mode" = test ]; then tc="byoyomi=$ms"; else tc="time=$((20 * ms)),byoyomi=$ms"; fi
    leg=$opponent-$mode
    echo "== $leg: $games games, ours in $mode mode, --tc $tc"
    # Sanitizer reports go to the engines' error output, kept per leg. The verdict is on
    # our engine's faults; the opponent's are shown (a time loss of theirs only ends a
    # game early).
    python3 "$root/scripts/match.py" \
        --engine name=muravo cmd="$engine" dir="$out/$mode" allow=time= "${opp[@]}" \
        --openings "$out/openings.txt" --games "$games" --tc "$tc" --tolerance "$tolerance" --init-timeout 600 \
        --tools "$tools" --pgn-like "$out/$leg.txt" --log-dir "$out/logs-$leg" >"$out/$leg.out" 2>&1 || true
    sed -n '/ games, +/,$p' "$out/$leg.out"
    if ! grep -q '^muravo: faults illegal 0, crash 0, time 0, protocol 0;' "$out/$leg.out"; then
      echo "soak: muravo faulted in $leg (or the match did not finish):"
      grep -E '^game .*(muravo:|crash)|^[a-z].*[Ee]rror' "$out/$leg.out" | head -n 5 || true
      status=1
    fi
    legs=$((legs + 1))
  done
done

reports=$(grep -l -E 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|WARNING: ThreadSanitizer' \
  "$out"/logs-*/engine1-* 2>/dev/null || true)
if [ -n "$reports" ]; then
  echo "soak: sanitizer reports in:"
  echo "$reports"
  status=1
fi
played=$(cat "$out"/*-test.txt "$out"/*-usi.txt 2>/dev/null | wc -l)
if [ "$status" = 0 ]; then
  echo "soak: $played games in $legs legs, no fault and no sanitizer report"
else
  echo "soak: FAILED ($played games in $legs legs; records kept in $out)"
  trap - EXIT
fi
exit "$status"
