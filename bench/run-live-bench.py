#!/usr/bin/env python3
"""A live list against 200 fake servers on loopback whose player counts change every second.

quorvalinth-scan --watch 1 over them for 600 rounds: peak resident memory at round 10 and at the
last round (the target: under 2 MB of growth), processor time per round, and the time from a
fake's change to the event that reports it (the target: within one period plus 100 ms). Then the
same for the window with "Keep the list current" on, read through AT-SPI as a screen reader reads
it: the time from a fake's change to its row's new Players text. Loopback only.

    python3 bench/run-live-bench.py --build-dir build [--rounds 600] [--window-rounds 600]
                                    [--skip-window]

The fakes run in a process of their own. Fake i (from 0) reports (whole seconds of the wall clock
+ i) mod 16 players: its count changes at every whole second, and an answer read at time T says
which second it was asked in. Only what answers to A2S_INFO is ever sent, to 127.0.77.1-200."""

import argparse
import json
import os
import selectors
import socket
import statistics
import struct
import subprocess
import sys
import shutil
import tempfile
import threading
import time

from benchsupport import serve_until_input_closes

HERE = os.path.dirname(os.path.abspath(__file__))
NET = "127.0.77."
COUNT = 200
MAX_PLAYERS = 16
INFO_REQUEST = b"\xff\xff\xff\xffTSource Engine Query\x00"


def players_at(index, at):
    return (int(at) + index) % MAX_PLAYERS


def change_time(index, players, seen):
    """When fake `index` began reporting `players`, the latest such whole second at or before
    `seen` (a small tolerance for the two clocks' readings)."""
    second = int(seen + 0.005)
    while (second + index) % MAX_PLAYERS != players:
        second -= 1
    return second


def reply(index, at):
    name = "Live bench %d" % (index + 1)
    return (b"\xff\xff\xff\xffI\x11" + name.encode() + b"\0de_dust2\0cstrike\0Counter-Strike\0"
            + struct.pack("<H", 240) + bytes([players_at(index, at), MAX_PLAYERS, 0]) + b"dl\0\0"
            + b"1.0.0.0\0")


def serve(port):
    """The fakes: answer every info ask with the count of the second it came in; end when
    standard input closes."""
    sel = selectors.DefaultSelector()
    for i in range(COUNT):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((NET + str(i + 1), port))
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ, i)

    def answer(key):
        try:
            data, sender = key.fileobj.recvfrom(2048)
        except OSError:
            return
        if data.startswith(INFO_REQUEST) and sender[0].startswith("127."):
            key.fileobj.sendto(reply(key.data, time.time()), sender)

    serve_until_input_closes(sel, answer)


def free_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind((NET + "1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def memory_and_cpu(pid):
    """(peak resident kB, resident kB, processor seconds) of a running process."""
    fields = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, value = line.partition(":")
            fields[key] = value.split()[0] if value.split() else ""
    with open("/proc/%d/stat" % pid) as stat:
        parts = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return int(fields["VmHWM"]), int(fields["VmRSS"]), (int(parts[11]) + int(parts[12])) / ticks


def spread(values):
    values = sorted(values)
    if not values:
        return "none"
    p95 = values[min(len(values) - 1, int(0.95 * len(values)))]
    return "median %.0f ms, 95%% %.0f ms, max %.0f ms (%d)" % (
        1000 * statistics.median(values), 1000 * p95, 1000 * values[-1], len(values))


def epoch(iso):
    """Seconds since the epoch of an event's time, 2026-05-01T20:15:02.114Z."""
    import datetime
    return datetime.datetime.strptime(iso, "%Y-%m-%dT%H:%M:%S.%fZ").replace(
        tzinfo=datetime.timezone.utc).timestamp()


def headless(build, port, rounds):
    folder = tempfile.mkdtemp(prefix="quorvalinth-live-bench-")
    metrics = os.path.join(folder, "live.prom")
    command = [os.path.join(build, "quorvalinth-scan"), NET + "1-200", "--find-by-query",
               "--game", "Counter Strike=%d" % port, "--watch", "1", "--rounds", str(rounds + 1),
               "--format", "jsonl", "--metrics-file", metrics]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    samples = {}

    def count_rounds():
        # The metrics file is renamed over at the end of every round: each new one is a round.
        seen, done = None, 0
        while process.poll() is None and done < rounds:
            try:
                inode = os.stat(metrics).st_ino
            except FileNotFoundError:
                inode = None
            if inode is not None and inode != seen:
                seen, done = inode, done + 1
                if done in (10, rounds):
                    samples[done] = memory_and_cpu(process.pid)
            time.sleep(0.002)

    counter = threading.Thread(target=count_rounds)
    counter.start()
    latencies, events = [], 0
    for line in process.stdout:
        event = json.loads(line)
        events += 1
        if event["event"] in ("up", "changed", "back") and "players" in event:
            index = int(event["ip"].rsplit(".", 1)[1]) - 1
            seen = epoch(event["time"])
            latencies.append(seen - change_time(index, event["players"], seen))
    process.wait()
    counter.join()
    shutil.rmtree(folder, ignore_errors=True)
    first, last = samples[10], samples[rounds]
    print("headless, --watch 1, %d rounds (+1), %d events" % (rounds, events))
    print("  peak RSS at round 10: %.1f MB; at round %d: %.1f MB; growth %.2f MB (target < 2)" % (
        first[0] / 1024, rounds, last[0] / 1024, (last[0] - first[0]) / 1024))
    print("  resident at round 10: %.1f MB; at round %d: %.1f MB" % (
        first[1] / 1024, rounds, last[1] / 1024))
    print("  processor time per round: %.2f ms" % (1000 * (last[2] - first[2]) / (rounds - 10)))
    print("  change to event: %s; within 1.1 s: %.1f%%" % (
        spread(latencies), 100 * sum(1 for v in latencies if v <= 1.1) / max(1, len(latencies))))
    return process.returncode


def window(build, port, rounds):
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
    os.environ["QUORVALINTH_PROGRAM"] = os.path.join(build, "quorvalinth")
    # The caption the window is found by carries the version the build was made with.
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        version = next(line.split("=", 1)[1].strip() for line in cache
                       if line.startswith("CMAKE_PROJECT_VERSION:"))
    os.environ["QUORVALINTH_VERSION"] = version
    import session  # noqa: E402
    run = session.Session()
    run.start_services()
    try:
        import ui  # noqa: E402
        program = run.start_program({"QUORVALINTH_LIVE_PERIOD": "1"})
        main = ui.MainWindow(run)
        main.set_range(NET + "1", NET + "200", typed=False)
        main.port_box("Counter Strike").queryEditableText().setTextContents(str(port))
        main.tick("Counter Strike")
        main.choose(main.open_menu("click"), "Find servers that answer only their query")
        if not session.wait_until(lambda: len(main.rows()) == COUNT, 60, 0.5):
            raise RuntimeError("the window listed %d of %d" % (len(main.rows()), COUNT))
        main.choose(main.open_menu("click"), "Keep the list current")
        began = time.monotonic()
        table = main.list_view().queryTable()
        watched = [0, 50, 120, 199]
        cells = {r: table.getAccessibleAt(r, 2) for r in watched}
        address = {r: table.getAccessibleAt(r, 3).name for r in watched}
        last = {r: cells[r].name for r in watched}
        latencies, samples = [], {}
        while time.monotonic() - began < rounds:
            elapsed = time.monotonic() - began
            for mark in (10, rounds - 1):
                if mark not in samples and elapsed >= mark:
                    samples[mark] = memory_and_cpu(program.pid)
            for r in watched:
                text = cells[r].name
                if text != last[r]:
                    last[r] = text
                    seen = time.time()
                    index = int(address[r].rsplit(".", 1)[1]) - 1
                    players = int(text.split("/")[0])
                    latencies.append(seen - change_time(index, players, seen))
            time.sleep(0.005)
        first, end = samples[10], samples[rounds - 1]
        print("window, rounds every 1 s, %d s, %d rows, 4 rows read through AT-SPI every 5 ms" % (
            rounds, COUNT))
        print("  peak RSS at 10 s: %.1f MB; at %d s: %.1f MB; growth %.2f MB" % (
            first[0] / 1024, rounds - 1, end[0] / 1024, (end[0] - first[0]) / 1024))
        print("  processor time per round: %.2f ms" % (
            1000 * (end[2] - first[2]) / (rounds - 11)))
        print("  change to the Players cell's new text: %s; within 1.1 s: %.1f%%" % (
            spread(latencies),
            100 * sum(1 for v in latencies if v <= 1.1) / max(1, len(latencies))))
    finally:
        run.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--rounds", type=int, default=600)
    parser.add_argument("--window-rounds", type=int, default=600)
    parser.add_argument("--skip-window", action="store_true")
    parser.add_argument("--serve", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve:
        serve(args.serve)
        return 0
    port = free_port()
    fakes = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", str(port)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if fakes.stdout.readline().strip() != "ready":
            raise RuntimeError("the fakes did not start")
        status = headless(args.build_dir, port, args.rounds)
        if not args.skip_window:
            window(args.build_dir, port, args.window_rounds)
        return status
    finally:
        fakes.stdin.close()
        fakes.wait()


if __name__ == "__main__":
    sys.exit(main())
