#!/usr/bin/env python3
"""Status queries of quorvalinth-scan against its own TCP scan and against qstat.

Starts fake servers in a process of their own: COUNT random addresses in 127.0.0.0/16, each
accepting TCP on port 27015 and answering the Source engine's A2S_INFO there over UDP with a name
of its own. Then, in one run, times (median of REPEAT runs, the tools taking turns):

  scan            quorvalinth-scan over 127.0.0.0/16, TCP probes only (the plain scan)
  scan --query    the same scan, then every server found asked for its status, at the default
                  rate and at the highest of --rates
  find-by-query   the /16 swept with A2S_INFO instead of TCP probes, at each --rates value
  qstat           quakestat -a2s given the COUNT addresses (it does not sweep ranges)

and prints wall time, recall (servers listed with their right name; for the plain scan, servers
listed at all) and the ratios: --query's extra time over the plain scan, and each sweep against
the TCP scan of the same range and against qstat. Only loopback addresses are ever sent to.

  python3 bench/run-query-bench.py --build-dir build [--count 200] [--seed 1] [--repeat 3]
                                   [--rates 20000,100000]
"""

import argparse
import json
import os
import selectors
import shutil
import socket
import statistics
import subprocess
import sys
import time

from benchsupport import info_reply, loopback_addresses, server_name

RANGE_FROM = "127.0.0.0"
RANGE_TO = "127.0.255.255"
# Off the games' usual ports, so that another benchmark's listeners on the same machine never answer.
PORT = 27215


def serve(count, seed):
    """TCP listeners that accept and close, UDP sockets that answer A2S_INFO. Ends when standard
    input closes."""
    sel = selectors.DefaultSelector()
    for address in loopback_addresses(count, seed):
        t = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        t.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        t.bind((address, PORT))
        t.listen(256)
        t.setblocking(False)
        sel.register(t, selectors.EVENT_READ, ("tcp", address))
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.bind((address, PORT))
        u.setblocking(False)
        sel.register(u, selectors.EVENT_READ, ("udp", address))
    sel.register(sys.stdin, selectors.EVENT_READ, ("stop", None))
    print("ready", flush=True)
    while True:
        for key, _ in sel.select():
            kind, address = key.data
            if kind == "stop":
                return
            try:
                if kind == "tcp":
                    conn, _ = key.fileobj.accept()
                    conn.close()
                    continue
                while True:
                    data, peer = key.fileobj.recvfrom(2048)
                    if data.startswith(b"\xff\xff\xff\xffTSource Engine Query\0"):
                        key.fileobj.sendto(info_reply(address), peer)
            except (BlockingIOError, OSError):
                pass


def timed(argv):
    start = time.monotonic()
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        sys.exit("%s exited with %d: %s" % (argv[0], proc.returncode, proc.stderr.decode()[:300]))
    return wall, proc.stdout.decode("utf-8", "replace")


def recall_json(text, expected, by_name):
    found = 0
    for row in json.loads(text):
        address = row.get("ip") or row.get("address", "").split(":")[0]
        if address not in expected:
            continue
        if not by_name or row.get("name") == server_name(address):
            found += 1
    return found / len(expected)


def recall_csv(text, expected):
    listed = {line.split(",")[3] for line in text.splitlines()[1:]}  # Name,Type,Players,IP,Port
    return len(listed & expected) / len(expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--rates", default="20000,100000",
                        help="packets per second of the find-by-query sweeps")
    parser.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve:
        serve(args.count, args.seed)
        return 0

    scan = os.path.join(os.path.abspath(args.build_dir), "quorvalinth-scan")
    if not os.access(scan, os.X_OK):
        sys.exit("missing %s: build quorvalinth-scan first" % scan)
    quakestat = shutil.which("quakestat")
    if quakestat is None:
        print("quakestat is not installed (apt-get install qstat): left out", file=sys.stderr)

    chosen = loopback_addresses(args.count, args.seed)
    expected = set(chosen)
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", "--count",
                               str(args.count), "--seed", str(args.seed)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    if server.stdout.readline().strip() != b"ready":
        sys.exit("the fake servers did not start")

    game = ["--game", "Counter Strike=%d" % PORT]
    span = ["--from", RANGE_FROM, "--to", RANGE_TO]
    tools = {
        "scan": ([scan] + span + game + ["--format", "csv"], lambda t: recall_csv(t, expected)),
        "scan --query": ([scan] + span + game + ["--query", "--format", "json"],
                         lambda t: recall_json(t, expected, True)),
    }
    # The same queries at the sweep's highest rate: what the exchange costs apart from the pacing.
    top_rate = args.rates.split(",")[-1]
    tools["scan --query %s/s" % top_rate] = (
        [scan] + span + game + ["--query", "--rate", top_rate, "--format", "json"],
        lambda t: recall_json(t, expected, True))
    # Without --rate the sweep paces itself: up to its ceiling on loopback, where the kernel's
    # limit on ICMP errors (the same namespace answers for every address) lets most asks to the
    # closed ports go unanswered, so they wait for their time-out and retry.
    tools["find-by-query"] = ([scan] + span + game + ["--find-by-query", "--format", "json"],
                              lambda t: recall_json(t, expected, True))
    for rate in args.rates.split(","):
        tools["find-by-query %s/s" % rate] = (
            [scan] + span + game + ["--find-by-query", "--rate", rate, "--format", "json"],
            lambda t: recall_json(t, expected, True))
    if quakestat:
        qstat_args = [quakestat, "-json", "-nh"]
        for a in chosen:
            qstat_args += ["-a2s", "%s:%d" % (a, PORT)]
        tools["qstat (given addresses)"] = (
            qstat_args, lambda t: recall_json(t, expected, True))

    runs = {name: [] for name in tools}
    try:
        for r in range(args.repeat):
            for name, (argv, recall) in tools.items():
                wall, out = timed(argv)
                runs[name].append((wall, recall(out)))
                print("  run %d %-26s %7.2f s  recall %5.1f%%" %
                      (r + 1, name, wall, 100 * runs[name][-1][1]), file=sys.stderr, flush=True)
    finally:
        server.stdin.close()
        server.wait()

    results = {name: (statistics.median(w for w, _ in v), min(c for _, c in v))
               for name, v in runs.items()}
    plain = results["scan"][0]
    qstat = results.get("qstat (given addresses)", (float("nan"), 0))[0]
    print("\n%d servers in 127.0.0.0/16 (65,536 addresses), medians of %d runs\n" %
          (args.count, args.repeat))
    print("%-26s %8s %8s %10s %9s" % ("tool", "wall s", "recall", "x scan", "x qstat"))
    for name, (wall, recall) in results.items():
        print("%-26s %8.2f %7.1f%% %10.2f %9.2f" % (name, wall, 100 * recall, wall / plain,
                                                   wall / qstat))
    print("\n--query adds %.2f s to the plain scan for %d servers (%.2f s at %s packets/s)" %
          (results["scan --query"][0] - plain, args.count,
           results["scan --query %s/s" % top_rate][0] - plain, top_rate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
