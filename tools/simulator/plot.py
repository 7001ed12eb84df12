#!/usr/bin/env python3
"""Plots the curves of balance-simulator runs.

  plot.py curves OUT.png RUN.csv             the curves of one run
  plot.py compare OUT.png LABEL=RUN.csv ...  the same curves of several runs side by side
"""

import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PANELS = [
    ("coins", "coins"),
    ("diamonds", "diamonds"),
    ("building_level", "building level"),
    ("activated_factories", "activated factories"),
    ("orders_sent", "orders sent"),
    ("goods_made", "goods made"),
    ("bag_used", "bag used"),
    ("diamonds_earned", "diamonds earned (all sources)"),
    ("coins_earned", "coins earned"),
    ("coins_spent", "coins spent"),
]


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {key: [float(r[key]) for r in rows] for key in rows[0]} if rows else {}


def draw(out, runs):
    fig, axes = plt.subplots(2, 5, figsize=(20, 7), constrained_layout=True)
    for ax, (key, title) in zip(axes.flat, PANELS):
        for label, data in runs:
            if data and key in data:
                ax.plot(data["day"], data[key], label=label, linewidth=1.2)
        ax.set_title(title)
        ax.set_xlabel("day")
        ax.grid(True, alpha=0.3)
    if len(runs) > 1:
        axes.flat[0].legend(loc="upper left", fontsize="small")
    # A fixed date keeps the file the same from run to run.
    fig.savefig(out, dpi=80, metadata={"Software": None, "Creation Time": None})
    plt.close(fig)


def main(argv):
    if len(argv) < 3 or argv[0] not in ("curves", "compare"):
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    if argv[0] == "curves":
        draw(out, [("run", read(argv[2]))])
        return 0
    runs = []
    for item in argv[2:]:
        label, _, path = item.partition("=")
        runs.append((label, read(path)))
    draw(out, runs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
