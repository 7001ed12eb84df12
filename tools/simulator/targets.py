#!/usr/bin/env python3
"""Reads the summaries of balance runs and prints the pacing targets with their measured values.

  targets.py RUNS_DIR

RUNS_DIR holds one folder per run named PROFILE-STRATEGY-SEED (scripts/balance writes them),
each with the summary.md of bz_simulate. The table is Markdown, one row per target, one column
per strategy, the three seeds' values in each cell.
"""

import os
import re
import sys

PROFILES = ["engaged", "casual", "idle", "continuous"]
STRATEGIES = ["greedy", "person"]
SEEDS = [1, 2, 3]


def read(path):
    """The figures of one summary: its table rows by name, the economy rows by day, the dead end."""
    text = open(path, encoding="utf-8").read()
    rows = dict(re.findall(r"^\| ([^|]+?) \| ([^|]+?) \|$", text, re.M))
    days = {}
    for m in re.finditer(r"^\| (\d+) \| (-?\d+) \| (\d+) \| ([^|]+) \| (-?\d+) \| (-?\d+) \| ([^|]+) \| (\d+) \|$",
                         text, re.M):
        days[int(m[1])] = {"coins_days": m[4].strip(), "diamond_days": m[7].strip(),
                           "residents": int(m[8])}
    dead = re.search(r"\*\*dead end\*\* at (day \d+)", text)
    reached = re.search(r"building level reached \| (\d+) of (\d+) \(day ([\d.-]+)\)", text)
    return {"rows": rows, "days": days, "dead": dead[1] if dead else None,
            "level": int(reached[1]) if reached else 0, "last": int(reached[2]) if reached else 0,
            "level_day": float(reached[3]) if reached else -1}


def cell(runs, fn):
    values = []
    for r in runs:
        try:
            values.append(fn(r) if r else "-")
        except (KeyError, ValueError, ZeroDivisionError):
            values.append("-")
    return ", ".join(str(v) for v in values)


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    base = argv[0]
    runs = {}
    for p in PROFILES:
        for s in STRATEGIES:
            for seed in SEEDS:
                path = os.path.join(base, f"{p}-{s}-{seed}", "summary.md")
                runs[(p, s, seed)] = read(path) if os.path.exists(path) else None

    def row(target, profile, fn):
        cells = [cell([runs[(profile, s, seed)] for seed in SEEDS], fn) for s in STRATEGIES]
        print(f"| {target} | " + " | ".join(cells) + " |")

    print("| target | greedy (seeds 1, 2, 3) | person (seeds 1, 2, 3) |")
    print("|---|---|---|")
    for p in PROFILES:
        row(f"no dead end, {p}", p, lambda r: "none" if r["dead"] is None else r["dead"])
    row("engaged: day of the last building level (not before 90)", "engaged",
        lambda r: f"{r['level_day']:.0f}" if r["level"] == r["last"] else f"not reached ({r['level']})")
    row("engaged: longest wait for a level-up before day 90 (at most 4 days)", "engaged",
        lambda r: r["rows"]["longest wait between level-ups before day 90 (days)"])
    row("engaged: sessions of days 0-2 with a new floor (3 in 4)", "engaged",
        lambda r: r["rows"]["sessions of days 0-2 with a new floor (decorated, opened or added)"])
    row("engaged: residents at day 30 (at least 6)", "engaged", lambda r: r["days"][30]["residents"])
    for d in (30, 90, 180):
        row(f"engaged, day {d}: coins banked in days of spending (at most 3)", "engaged",
            lambda r, d=d: r["days"][d]["coins_days"])
    for d in (30, 90, 180):
        row(f"engaged, day {d}: diamonds banked in days of free income (at most 10)", "engaged",
            lambda r, d=d: r["days"][d]["diamond_days"])
    row("casual: building levels by day 180 (at least 60 %)", "casual",
        lambda r: f"{r['level']} ({100 * r['level'] // r['last']} %)")
    row("continuous: shops after 30 / 60 minutes (4 / 6)", "continuous",
        lambda r: r["rows"]["shops after 30 / 60 minutes of play"])
    for p in PROFILES:
        row(f"{p}: quick builds a day's free diamonds buy (2 to 6)", p,
            lambda r: r["rows"]["quick builds of the median price bought by a day's free diamonds"])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
