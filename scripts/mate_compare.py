#!/usr/bin/env python3
"""Comparison table of two solvers' outputs of `mate --file` (our muravo-tools and
muravo-mate-oracle): by known mate length, positions, solved by each, median and max
time; nodes per second; and whether ours solved every mate up to 13 plies in under 1 s.

    mate_compare.py OURS.txt ORACLE.txt [FILE] [MS]
"""
import statistics
import sys

BUCKETS = [("1-3", 1, 3), ("5-7", 5, 7), ("9-13", 9, 13), ("15+", 15, 10**9), ("no mate", 0, 0)]


def rows(path):
    """{line number: (result, known, nodes, ms, us)} from the per-position lines; us is the
    batch's own wall time of the call (ms x 1000 in outputs that lack it)."""
    out = {}
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5 or not parts[0].isdigit() or not parts[2].startswith("known "):
                continue
            known = parts[2][6:]
            known = -1 if known == "-" else 0 if known == "nomate" else int(known)
            ms = int(parts[4].split()[1])
            us = int(parts[5].split()[1]) if len(parts) > 5 and parts[5].startswith("us ") else ms * 1000
            out[int(parts[0])] = (parts[1], known, int(parts[3].split()[1]), ms, us)
    return out


def solved(result, known):
    return result == "nomate" if known == 0 else result.startswith("mate")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ours, oracle = rows(sys.argv[1]), rows(sys.argv[2])
    title = " ".join(sys.argv[3:5])
    common = sorted(set(ours) & set(oracle))
    if title:
        print(f"mate benchmark: {title} ms per position, {len(common)} positions")
    header = f"{'length':8} {'pos':>4} | {'solved':>6} {'median':>7} {'max':>7} | {'oracle':>6} {'median':>7} {'max':>7}"
    print(header)
    print("-" * len(header))
    for name, lo, hi in BUCKETS:
        keys = [k for k in common if lo <= ours[k][1] <= hi]
        if not keys:
            continue
        cells = []
        for rs in (ours, oracle):
            times = [rs[k][3] for k in keys]
            median = statistics.median(rs[k][4] for k in keys) / 1000
            cells.append(f"{sum(solved(rs[k][0], rs[k][1]) for k in keys):>6} "
                         f"{median:>7.2f} {max(times):>7}")
        print(f"{name:8} {len(keys):>4} | {cells[0]} | {cells[1]}")
    for label, rs in (("ours", ours), ("oracle", oracle)):
        nodes = sum(rs[k][2] for k in common)
        ms = sum(rs[k][3] for k in common)
        median = statistics.median(rs[k][4] for k in common) / 1000 if common else 0
        print(f"{label}: solved {sum(solved(rs[k][0], rs[k][1]) for k in common)}/{len(common)}, "
              f"median {median:.3f} ms, "
              f"nodes {nodes}, time {ms} ms, {nodes * 1000 / ms if ms else 0:.0f} nodes/s")
    slow = [k for k in common if 1 <= ours[k][1] <= 13 and (not solved(*ours[k][:2]) or ours[k][3] >= 1000)]
    print("ours solved every mate up to 13 plies in under 1 s: " + ("yes" if not slow else
          "no (lines " + " ".join(map(str, slow)) + ")"))
    only_oracle = [k for k in common if solved(*oracle[k][:2]) and not solved(*ours[k][:2])]
    only_ours = [k for k in common if solved(*ours[k][:2]) and not solved(*oracle[k][:2])]
    print(f"solved by the oracle only: {' '.join(map(str, only_oracle)) or '-'}; "
          f"by ours only: {' '.join(map(str, only_ours)) or '-'}")


if __name__ == "__main__":
    main()
