#!/usr/bin/env python3
"""Scan speed of quorvalinth-scan against nmap and against the machine's limit.

Starts loopback listeners in a process of their own (COUNT random addresses in 127.0.0.0/16, each
listening on the four game ports), then times, on the same listeners and over 127.0.0.0/16:

  quorvalinth-scan   the headless command (one game, then four games)
  window-scan        the real main window under the offscreen platform: the range and games
                     typed into its boxes, its Refresh button clicked (bench-window-drive)
  widget-scan        (only when asked for) the scan code hosted by plain Qt widgets
  limit-loop         a bare epoll connect loop: the machine's limit
  nmap               nmap -sT -Pn -n -T5 --min-rate 50000

Each figure is the median of REPEAT runs; the runs of the tools take turns, so a burst of load
from elsewhere on the machine spreads over all of them. Peak memory is the child's maximum
resident set, taken by a small launcher (bench-peak-rss). Only loopback addresses are ever probed.

  python3 bench/run-bench.py --build-dir build [--count 200] [--seed 1] [--repeat 5]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

from benchsupport import accept_and_close, loopback_addresses

RANGE_FROM = "127.0.0.0"
RANGE_TO = "127.0.255.255"
ADDRESSES = 65536
# (option for quorvalinth-scan, port). Half-Life 2 is moved off Counter Strike's 27015 so that
# each game has a port of its own and nmap's four ports match the four games.
GAMES = [("Counter Strike=27015", 27015), ("Battlefield 1942=14567", 14567),
         ("Half-Life=6003", 6003), ("Half-Life 2=27016", 27016)]
TARGETS = {"scan_vs_limit": 1.1, "scan_vs_nmap": 0.75, "window_vs_limit": 1.4,
           "window_vs_nmap": 1.0, "peak_mb_4_games": 64.0}


def serve(count, seed):
    """Listens on every chosen address and game port; ends when standard input closes."""
    accept_and_close((address, port) for address in loopback_addresses(count, seed)
                     for _, port in GAMES)


def run_with_peak(launcher, argv, env=None):
    """Runs argv under the peak-memory launcher; gives (wall s, peak MB, cpu s, stdout, status)."""
    start = time.monotonic()
    proc = subprocess.run([launcher] + argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env)
    wall = time.monotonic() - start
    peak_kb, cpu = 0, 0.0
    for line in proc.stderr.decode("utf-8", "replace").splitlines():
        if line.startswith("peak-rss-kb "):
            peak_kb = int(line.split()[1])
        elif line.startswith("cpu-seconds "):
            cpu = float(line.split()[1])
    return wall, peak_kb / 1024.0, cpu, proc.stdout.decode("utf-8", "replace"), proc.returncode


def rows_found_csv(text, expected):
    found = set()
    for line in text.splitlines()[1:]:
        cells = line.split(",")  # Name,Type,Players,IP,Port
        if len(cells) != 5:
            continue
        found.add((cells[3], int(cells[4])))
    return len(found & expected), len(found - expected)


def rows_found_nmap(text, expected):
    found = set()
    for line in text.splitlines():
        if not line.startswith("Host:") or "Ports:" not in line:
            continue
        address = line.split()[1]
        for entry in line.split("Ports:")[1].split("\t")[0].split(","):
            fields = entry.strip().split("/")
            if len(fields) > 1 and fields[1] == "open":
                found.add((address, int(fields[0])))
    return len(found & expected), len(found - expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--count", type=int, default=200, help="listener addresses")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--games", default="1,4", help="game counts to run, e.g. 1,4")
    parser.add_argument("--tools", default="quorvalinth-scan,window-scan,limit-loop,nmap")
    parser.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve:
        serve(args.count, args.seed)
        return 0

    build = os.path.abspath(args.build_dir)
    scan = os.path.join(build, "quorvalinth-scan")
    window = os.path.join(build, "bench-window-drive")
    widgets = os.path.join(build, "bench-window-scan")
    limit = os.path.join(build, "bench-limit-loop")
    launcher = os.path.join(build, "bench-peak-rss")
    nmap = shutil.which("nmap")
    tools = args.tools.split(",")
    for path, name in ((scan, "quorvalinth-scan"), (window, "window-scan"),
                       (widgets, "widget-scan"), (limit, "limit-loop"), (launcher, "peak-rss")):
        if (name in tools or name == "peak-rss") and not os.access(path, os.X_OK):
            sys.exit("missing %s: build the `bench` target first (or quorvalinth-scan and the "
                     "bench-* programs)" % path)
    if "nmap" in tools and nmap is None:
        print("nmap is not installed (apt-get install nmap): left out", file=sys.stderr)
        tools.remove("nmap")

    addresses = loopback_addresses(args.count, args.seed)
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve",
                               "--count", str(args.count), "--seed", str(args.seed)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    if server.stdout.readline().strip() != b"ready":
        sys.exit("the listener process did not start")

    offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    results = {}
    try:
        for games in (int(g) for g in args.games.split(",")):
            chosen = GAMES[:games]
            ports = [p for _, p in chosen]
            expected = {(a, p) for a in addresses for p in ports}
            game_args = [x for g, _ in chosen for x in ("--game", g)]
            commands = {
                "quorvalinth-scan": ([scan, "--from", RANGE_FROM, "--to", RANGE_TO, "--format",
                                      "csv"] + game_args, None, rows_found_csv),
                "window-scan": ([window, "--from", RANGE_FROM, "--to", RANGE_TO] + game_args,
                                offscreen, rows_found_csv),
                "widget-scan": ([widgets, "--from", RANGE_FROM, "--to", RANGE_TO] + game_args,
                                offscreen, rows_found_csv),
                "limit-loop": ([limit, RANGE_FROM, RANGE_TO] + [str(p) for p in ports], None,
                               None),
                "nmap": ([nmap or "nmap", "-sT", "-Pn", "-n", "-T5", "--min-rate", "50000", "-p",
                          ",".join(str(p) for p in ports), "-oG", "-", "127.0.0.0/16"], None,
                         rows_found_nmap),
            }
            runs = {t: [] for t in tools}
            for r in range(args.repeat):
                for tool in tools:
                    argv, env, count_rows = commands[tool]
                    wall, peak, cpu, out, status = run_with_peak(launcher, argv, env)
                    if status != 0:
                        sys.exit("%s exited with %d" % (tool, status))
                    if count_rows is None:
                        hits, extra = int(out.strip() or 0), 0
                    else:
                        hits, extra = count_rows(out, expected)
                    runs[tool].append((wall, peak, hits, extra, cpu))
                    print("  %d game(s) run %d %-17s %6.2f s %6.2f cpu s %6.1f MB %d/%d found" %
                          (games, r + 1, tool, wall, cpu, peak, hits, len(expected)),
                          file=sys.stderr, flush=True)
            for tool in tools:
                walls = [x[0] for x in runs[tool]]
                results[(games, tool)] = {
                    "wall": statistics.median(walls),
                    "cpu": statistics.median(x[4] for x in runs[tool]),
                    "peak": max(x[1] for x in runs[tool]),
                    "recall": min(x[2] for x in runs[tool]) / len(expected),
                    "extra": max(x[3] for x in runs[tool]),
                    "probes": ADDRESSES * games,
                }
    finally:
        server.stdin.close()
        server.wait()

    print("\n%-6s %-17s %9s %12s %8s %9s %8s %8s %8s" % (
        "games", "tool", "wall s", "addresses/s", "recall", "peak MB", "/nmap", "/limit", "cpu s"))
    verdicts = []
    for (games, tool), r in sorted(results.items()):
        nm = results.get((games, "nmap"))
        lim = results.get((games, "limit-loop"))
        vs_nmap = r["wall"] / nm["wall"] if nm else float("nan")
        vs_limit = r["wall"] / lim["wall"] if lim else float("nan")
        r["vs_nmap"], r["vs_limit"] = vs_nmap, vs_limit
        print("%-6d %-17s %9.3f %12.0f %7.1f%% %9.1f %8.2f %8.2f %8.2f" %
              (games, tool, r["wall"], ADDRESSES / r["wall"], 100 * r["recall"], r["peak"],
               vs_nmap, vs_limit, r["cpu"]))
        if r["recall"] < 1.0:
            verdicts.append("MISS %s %d game(s): recall %.1f%%" % (tool, games, 100 * r["recall"]))
        if r["extra"]:
            verdicts.append("NOTE %s %d game(s): %d rows outside the listener set" %
                            (tool, games, r["extra"]))
    for (games, tool), r in sorted(results.items()):
        if tool == "quorvalinth-scan":
            checks = [("x limit", r["vs_limit"], TARGETS["scan_vs_limit"]),
                      ("x nmap", r["vs_nmap"], TARGETS["scan_vs_nmap"])]
            if games == 4:
                checks.append(("peak MB", r["peak"], TARGETS["peak_mb_4_games"]))
        elif tool in ("window-scan", "widget-scan"):
            checks = [("x limit", r["vs_limit"], TARGETS["window_vs_limit"]),
                      ("x nmap", r["vs_nmap"], TARGETS["window_vs_nmap"])]
            if games == 4:
                checks.append(("peak MB", r["peak"], TARGETS["peak_mb_4_games"]))
        else:
            continue
        for label, value, target in checks:
            if value != value:  # NaN: the peer was not measured
                continue
            verdicts.append("%s %s %d game(s): %.2f %s (target <= %.2f)" %
                            ("ok  " if value <= target else "MISS", tool, games, value, label,
                             target))
    print()
    for v in verdicts:
        print(v)
    return 0


if __name__ == "__main__":
    sys.exit(main())
