#!/usr/bin/env python3
"""Draws glider_balance's pictures from the files it wrote in OUT (flights.csv, levels.csv,
costs.csv, run.json):

  distance_coins.png     distance and coins per flight (cut flights and flights that reached the
                         world's end marked)
  levels.png             the three tracks' levels per flight, with each table's last row
  distance_by_level.png  distance against each track's level: every flight, the mean per level,
                         the table's last row (prices flat past it), the engine's lift bands and
                         the price of each level on a second axis

usage: plot_balance.py OUT
"""
import csv
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt  # noqa: E402

TRACKS = ("slingshot", "engine", "income")
COLOURS = {"slingshot": "tab:orange", "engine": "tab:blue", "income": "tab:green"}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def main(out):
    flights = read_csv(os.path.join(out, "flights.csv"))
    costs = read_csv(os.path.join(out, "costs.csv"))
    levels = read_csv(os.path.join(out, "levels.csv"))
    with open(os.path.join(out, "run.json"), encoding="utf-8") as f:
        run = json.load(f)
    if not flights:
        sys.exit("plot_balance.py: no flights in " + out)

    k = [int(r["flight"]) for r in flights]
    distance = [int(r["distance"]) for r in flights]
    coins = [int(r["coins"]) for r in flights]
    cut = [r["cut"] == "1" for r in flights]
    left = [r["left_world"] == "1" for r in flights]
    title = "%d flights, order %s, videos %s, pilot %s, start %s%s" % (
        len(flights), run["order"], run["videos"], run["pilot"], "/".join(str(s) for s in run["start"]),
        ", tables " + ", ".join(run["tables"]) if run["tables"] else "")

    # Distance and coins per flight.
    fig, ax = plt.subplots(figsize=(11, 5.5))
    ax.plot(k, distance, color="tab:blue", marker=".", label="distance (m)")
    ax.axhline(run["world_end_z"], color="grey", linestyle=":", label="the world's end (%d m out)" % run["world_end_z"])
    if any(cut):
        ax.plot([x for x, c in zip(k, cut) if c], [d for d, c in zip(distance, cut) if c], "rx", markersize=10,
                label="cut at %d s in the air" % run["cut_seconds"])
    if any(left):
        ax.plot([x for x, c in zip(k, left) if c], [d for d, c in zip(distance, left) if c], "o", mfc="none",
                color="tab:purple", markersize=9, label="left the world")
    ax.set_xlabel("flight")
    ax.set_ylabel("distance (m)", color="tab:blue")
    ax.grid(alpha=0.3)
    ax2 = ax.twinx()
    ax2.plot(k, coins, color="goldenrod", label="coins after the flight")
    ax2.set_ylabel("coins held after the flight", color="goldenrod")
    lines = ax.get_legend_handles_labels()
    lines2 = ax2.get_legend_handles_labels()
    ax.legend(lines[0] + lines2[0], lines[1] + lines2[1], loc="best", framealpha=0.85)
    ax.set_title("Distance and coins per flight\n" + title, fontsize=10)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "distance_coins.png"), dpi=90)
    plt.close(fig)

    # Levels per flight.
    fig, ax = plt.subplots(figsize=(11, 5.5))
    for t in TRACKS:
        ax.step(k, [int(r[t + "_level"]) for r in flights], where="post", color=COLOURS[t], label=t)
        last = run["last_rows"][t]
        ax.axhline(last, color=COLOURS[t], linestyle="--", alpha=0.5,
                   label="%s table's last row (level %d): flat price above" % (t, last))
    ax.axhline(10, color="black", linestyle=":", alpha=0.4, label="level 10")
    ax.set_xlabel("flight")
    ax.set_ylabel("level flown with")
    ax.grid(alpha=0.3)
    ax.legend(loc="upper left", fontsize=8)
    ax.set_title("Levels per flight\n" + title, fontsize=10)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "levels.png"), dpi=90)
    plt.close(fig)

    # Distance against each track's level.
    fig, axes = plt.subplots(1, 3, figsize=(16, 5.5), sharey=True)
    bands = run["lift_band_starts"]
    for ax, t in zip(axes, TRACKS):
        lv = [int(r[t + "_level"]) for r in flights]
        ax.scatter(lv, distance, s=10, color=COLOURS[t], alpha=0.45, label="a flight")
        means = [(int(r["level"]), float(r["mean_distance"])) for r in levels if r["track"] == t]
        ax.plot([m[0] for m in means], [m[1] for m in means], color=COLOURS[t], label="mean per level")
        last = run["last_rows"][t]
        ax.axvline(last + 0.5, color="red", linestyle="--", label="past the table's last row (%d): flat price" % last)
        if t == "engine":
            edges = [1] + bands + [max(max(lv), bands[-1] if bands else 1) + 1]
            for i in range(len(edges) - 1):
                if i % 2 == 1:
                    ax.axvspan(edges[i] - 0.5, edges[i + 1] - 0.5, color="grey", alpha=0.15)
            for b in bands:
                ax.axvline(b - 0.5, color="grey", linestyle=":")
            ax.plot([], [], color="grey", alpha=0.3, linewidth=8,
                    label="lift bands (from level %s)" % ", ".join(str(b) for b in bands))
        price = [(int(r["level"]), int(r["cost"])) for r in costs if r["track"] == t and int(r["level"]) >= 1]
        top = max(max(lv), last) + 1
        if price:
            xs = list(range(1, top + 1))
            ys = [price[min(x, len(price)) - 1][1] for x in xs]
            px = ax.twinx()
            px.step(xs, ys, where="post", color="black", alpha=0.35, linewidth=1)
            px.set_ylim(bottom=0)
            if t == "income":
                px.set_ylabel("price of the next level (coins, grey)")
            else:
                px.tick_params(labelright=True)
        ax.set_xlabel(t + " level")
        ax.grid(alpha=0.3)
        ax.legend(loc="upper left", fontsize=7)
        ax.set_title(t)
    axes[0].set_ylabel("distance (m)")
    fig.suptitle("Distance against each track's level\n" + title, fontsize=10)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "distance_by_level.png"), dpi=90)
    plt.close(fig)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: plot_balance.py OUT")
    main(sys.argv[1])
