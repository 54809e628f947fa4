#!/usr/bin/env python3
"""quorvalinth-scan on real networks at the machine's limit, in network namespaces (needs root).

Builds two namespaces joined by a veth pair, and in them two cases whose addresses exist only
there:

  routed silent /16   10.232.0.0/16 behind a router (the hosts namespace) that drops every SYN
                      except those to the listeners: a firewalled block. Attempts need only the
                      router's neighbour entry; each one holds a descriptor until the time-out.
                      Bound: addresses x time-out / descriptor allowance.
  on-link /20         10.231.0.0/20 on the scanner's own link, empty but for listeners late in
                      the range: every absent address needs a neighbour entry of its own until
                      the kernel gives up on it. Bound: empty addresses x resolution time /
                      neighbour table size (gc_thresh3; resolution = mcast_solicit x retrans_time).

For each case it prints the median wall time of REPEAT runs of quorvalinth-scan (one game), the
recall, the peak attempts in flight (TCP sockets of the scanner namespace, sampled), the peak of
neighbour entries resolving at once (sampled), the bound and the ratio to the bound, and the
bound in whole waves (ceil(attempts / room) x time each: no room holds a part of an attempt).
Then the same case once with nmap -sT -Pn -n at its default timing, for reference; an nmap run
that takes longer than --nmap-limit is stopped, and its time for the whole range estimated from
its pace.

  sudo python3 bench/run-netns-bench.py --build-dir build [--repeat 3] [--cases routed,onlink]
                                         [--nmap-limit 600] [--no-nmap]

Nothing here reaches beyond the two namespaces, which are deleted at the end.
"""

import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

from benchsupport import accept_and_close, communicate_within, namespace_lab_tools, sh

PORT = 27015
GAME = "Counter Strike=%d" % PORT
TIMEOUT_S = 5.0  # the scanner's probe time-out
ROUTED_LISTENERS = ["10.232.17.5", "10.232.100.200", "10.232.200.33", "10.232.255.250"]
ONLINK_LISTENERS = ["10.231.15.201", "10.231.15.230", "10.231.15.250"]
CASES = {
    "routed": ("routed silent /16", "10.232.0.0", "10.232.255.255", "10.232.0.0/16", 65536,
               ROUTED_LISTENERS),
    "onlink": ("on-link /20", "10.231.0.0", "10.231.15.255", "10.231.0.0/20", 4096,
               ONLINK_LISTENERS),
}


class Lab:
    def __init__(self):
        pid = os.getpid()
        self.scanner, self.hosts = "qvbs%d" % pid, "qvbh%d" % pid
        s, h = "ip -n %s " % self.scanner, "ip -n %s " % self.hosts
        for step in ["ip netns add " + self.scanner, "ip netns add " + self.hosts,
                     s + "link add vs type veth peer name vh netns " + self.hosts,
                     s + "addr add 10.231.255.1/16 dev vs", h + "addr add 10.231.255.2/16 dev vh",
                     s + "link set lo up", h + "link set lo up", s + "link set vs up",
                     h + "link set vh up", s + "route add 10.232.0.0/16 via 10.231.255.2",
                     h + "route add local 10.232.0.0/16 dev lo"]:
            sh(step)
        batch = "".join("addr add %s/32 dev vh\n" % a for a in ONLINK_LISTENERS)
        subprocess.run(["ip", "-n", self.hosts, "-batch", "-"], input=batch, text=True,
                       check=True)
        # The router drops every SYN from the scanner to the routed block but the listeners'.
        ruleset = ("table inet lab {\n chain input {\n  type filter hook input priority 0;\n"
                   "  ip saddr 10.231.255.1 ip daddr 10.232.0.0/16 ip daddr != { %s } "
                   "tcp flags & (syn | ack) == syn drop\n }\n}\n" % ", ".join(ROUTED_LISTENERS))
        subprocess.run(["ip", "netns", "exec", self.hosts, "nft", "-f", "-"], input=ruleset,
                       text=True, check=True)
        self.server = subprocess.Popen(
            ["ip", "netns", "exec", self.hosts, sys.executable, os.path.abspath(__file__),
             "--serve"] + ROUTED_LISTENERS + ONLINK_LISTENERS,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.server.stdout.readline().strip() != b"ready":
            raise RuntimeError("the listeners did not start")

    def close(self):
        if self.server:
            self.server.stdin.close()
            self.server.wait()
        sh("ip netns del %s" % self.scanner, check=False)
        sh("ip netns del %s" % self.hosts, check=False)

    def in_scanner(self, argv):
        return ["ip", "netns", "exec", self.scanner] + argv

    def read_scanner(self, path):
        return sh("ip netns exec %s cat %s" % (self.scanner, path)).strip()


def serve(addresses):
    """Listens on PORT at every address, accepting and closing; ends when stdin closes."""
    accept_and_close((a, PORT) for a in addresses)


class Sampler(threading.Thread):
    """Samples the TCP sockets of the scanner namespace (the scan's attempts: the listeners live
    in the other namespace) and its resolving neighbour entries until stopped; keeps the peaks."""

    def __init__(self, pid, namespace):
        super().__init__(daemon=True)
        self.pid, self.namespace = pid, namespace
        self.peak_sockets = 0
        self.peak_resolving = 0
        self.stop = threading.Event()

    def run(self):
        turn = 0
        while not self.stop.is_set():
            try:
                # The process's view of /proc/net is its namespace's.
                with open("/proc/%d/net/sockstat" % self.pid) as f:
                    for line in f:
                        if line.startswith("TCP:"):
                            fields = line.split()
                            inuse = int(fields[fields.index("inuse") + 1])
                            self.peak_sockets = max(self.peak_sockets, inuse)
            except (OSError, ValueError):
                pass
            if turn % 2 == 0:
                out = sh("ip -n %s -4 neigh show nud incomplete" % self.namespace, check=False)
                self.peak_resolving = max(self.peak_resolving, len(out.splitlines()))
            turn += 1
            self.stop.wait(0.1)


def run_scan(lab, scan, first, last):
    argv = lab.in_scanner([scan, "--from", first, "--to", last, "--game", GAME, "--format",
                           "csv"])
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    sampler = Sampler(proc.pid, lab.scanner)
    sampler.start()
    out, err = proc.communicate()
    wall = time.monotonic() - start
    sampler.stop.set()
    sampler.join()
    if proc.returncode != 0:
        sys.exit("quorvalinth-scan exited with %d: %s" % (proc.returncode, err))
    # Name,Type,Players,IP,Port
    found = {line.split(",")[3] for line in out.splitlines()[1:] if line.count(",") == 4}
    return wall, found, sampler.peak_sockets, sampler.peak_resolving


def run_nmap(lab, nmap, cidr, addresses, limit):
    """Gives (wall s, found, finished). An nmap run stopped at `limit` gives the time its pace so
    far would need for the whole range, from the hosts it has reported."""
    argv = lab.in_scanner([nmap, "-sT", "-Pn", "-n", "-p", str(PORT), "-oG", "-", cidr])
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out, finished, wall = communicate_within(proc, limit)
    found, done = set(), set()
    for line in out.splitlines():
        if line.startswith("Host:") and "Ports:" in line:
            done.add(line.split()[1])
            if "%d/open/" % PORT in line:
                found.add(line.split()[1])
    if not finished:
        wall = wall * addresses / max(1, len(done))
    return wall, found, finished


def descriptor_allowance():
    # quorvalinth-scan raises its soft limit to the hard one and keeps a reserve, as here.
    import resource
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    if hard == resource.RLIM_INFINITY:
        hard = 1 << 20
    return max(1, hard - min(256, max(16, hard // 4)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(__file__), "..",
                                                            "build"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--cases", default="routed,onlink")
    parser.add_argument("--nmap-limit", type=float, default=600.0,
                        help="seconds after which an nmap run is stopped and its time estimated "
                             "from the hosts done (recall then counts only those)")
    parser.add_argument("--no-nmap", action="store_true")
    parser.add_argument("--serve", nargs="*", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve is not None:
        serve(args.serve)
        return 0
    scan = namespace_lab_tools(args.build_dir)
    nmap = None if args.no_nmap else shutil.which("nmap")

    with open("/proc/sys/net/ipv4/neigh/default/gc_thresh3") as f:
        table = int(f.read())
    allowance = descriptor_allowance()
    lab = Lab()
    try:
        probes = int(lab.read_scanner("/proc/sys/net/ipv4/neigh/vs/mcast_solicit"))
        retrans = int(lab.read_scanner("/proc/sys/net/ipv4/neigh/vs/retrans_time_ms")) / 1000.0
        resolution = probes * retrans
        rows = []
        for key in args.cases.split(","):
            name, first, last, cidr, addresses, listeners = CASES[key]
            # The bound as a fluid (attempts / room x time each), and in whole waves: no room
            # can hold a fraction of an attempt, so ceil(attempts / room) waves follow each other.
            if key == "routed":
                bound = addresses * TIMEOUT_S / allowance
                waves = math.ceil(addresses / allowance) * TIMEOUT_S
                basis = "%d x %.0f s / %d descriptors" % (addresses, TIMEOUT_S, allowance)
            else:
                empty = addresses - len(listeners)
                bound = empty * resolution / table
                waves = math.ceil(empty / table) * resolution
                basis = "%d x %.1f s / %d entries" % (empty, resolution, table)
            runs = []
            for r in range(args.repeat):
                wall, found, in_flight, resolving = run_scan(lab, scan, first, last)
                hits = len(found & set(listeners))
                runs.append((wall, hits, in_flight, resolving))
                print("  %-18s run %d: %6.2f s  %d/%d found  peak %d in flight, %d resolving" %
                      (name, r + 1, wall, hits, len(listeners), in_flight, resolving),
                      file=sys.stderr, flush=True)
            wall = statistics.median(x[0] for x in runs)
            rows.append((name, "quorvalinth-scan", wall, min(x[1] for x in runs) / len(listeners),
                         max(x[2] for x in runs), max(x[3] for x in runs), bound, waves, basis))
            if nmap:
                print("  %-18s nmap ..." % name, file=sys.stderr, flush=True)
                n_wall, n_found, finished = run_nmap(lab, nmap, cidr, addresses, args.nmap_limit)
                rows.append((name, "nmap -sT" if finished else "nmap -sT (est.)", n_wall,
                             len(n_found & set(listeners)) / len(listeners), None, None, bound,
                             waves, basis))
    finally:
        lab.close()

    print("\n%-18s %-16s %8s %7s %9s %9s %7s %7s %7s  %s" % (
        "case", "tool", "wall s", "recall", "in flight", "resolving", "bound s", "x bound",
        "waves s", "bound from"))
    for name, tool, wall, recall, in_flight, resolving, bound, waves, basis in rows:
        print("%-18s %-16s %8.2f %6.0f%% %9s %9s %7.1f %7.2f %7.1f  %s" % (
            name, tool, wall, 100 * recall, in_flight if in_flight is not None else "-",
            resolving if resolving is not None else "-", bound, wall / bound, waves, basis))
    print()
    for name, tool, wall, recall, _, _, bound, _, _ in rows:
        if tool != "quorvalinth-scan":
            continue
        ratio = wall / bound
        print("%s %s: recall %.0f%%, %.2f x bound (target <= 1.50)" % (
            "ok  " if recall == 1.0 and ratio <= 1.5 else "MISS", name, 100 * recall, ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
