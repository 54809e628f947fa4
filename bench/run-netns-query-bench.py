#!/usr/bin/env python3
"""quorvalinth-scan --find-by-query on real networks, in network namespaces (needs root).

Builds two namespaces joined by a veth pair: the scanner's (10.233.255.1/16 on its one link, a
route to 10.234.0.0/16 through the other namespace) and the hosts' (10.233.255.2/16, the router
of that block and every host of the cases below). Fake servers answer only the Source engine's
status query A2S_INFO over UDP, each with a name of its own; none accepts TCP. Three cases:

  routed silent /16   10.234.0.0/16 behind the router, which drops every datagram to the block
                      (no ICMP) except those to the 4 servers: a firewalled block. No neighbour
                      entry is needed but the router's; every ask waits for its time-out.
                      Bound: asks / ceiling + query time-out x (1 + retries), with
                      asks = 65,536 x (1 + retries) and the ceiling the sweep's default packets
                      a second (--ceiling).
  on-link /20         10.233.0.0/20 on the scanner's own link, empty but for 3 servers late in
                      the range: every absent address holds a neighbour entry until the kernel
                      gives up on it (mcast_solicit x retrans_time). Bound: empty addresses x
                      that time / the free neighbour entries (gc_thresh3 less max(16, an eighth),
                      the margin the program keeps for the machine's own traffic).
  /24 of hosts        10.233.20.1-254 all up (each a /32 of the hosts namespace: they answer ARP)
                      but only 10.233.20.200 runs a server; the rest send ICMP port unreachable.
                      Bound: the scan's fixed cost (its run over the server's address alone,
                      measured here) + 254 / ceiling.

  LAN                 10.235.0.0/20 on a bridge, a namespace for each host plugged into it (one
                      namespace with many addresses would answer a broadcast only once): a server
                      box with two Counter Strike servers (27015 and 27017), a Half-Life 2
                      Deathmatch server and a Battlefield 1942 server, each bound to every
                      address of its host, and a Counter Strike server bound to its own address
                      only, which never hears a broadcast. Ticked: Counter Strike, Half-Life 2 and
                      Battlefield 1942. Reported: the time until the four servers that hear a
                      broadcast are listed during the sweep (when each sent its answer), the
                      time of `--lan`, and the whole sweep's time, with every server listed once
                      under its own game and on its own port. Bound: the on-link one.

  families            10.236.0.0/20 on a bridge of its own: one server of each family of
                      protocols (see lanfamilies.py), `--lan` with the five games named and
                      for every game, the datagrams a round sends, and the sweep of every game
                      over the /20 beside the larger of its two bounds.

  minecraft           10.237.0.0/20 on a bridge of its own: a Java Edition dedicated server, a
                      world opened to LAN that announces itself, and a Bedrock server (see
                      lanminecraft.py): `--lan`, and the sweep of the /20 beside its bound.

ICMP in the /24: a namespace limits the port-unreachables it sends per destination
(net.ipv4.icmp_ratelimit: one a second after a burst of six) and overall (icmp_msgs_per_sec /
icmp_msgs_burst: 1000 a second after a burst of about 50). The 254 addresses live in one
namespace, so left alone they would share both limits as if they were one host, and most of a
burst of asks would hear nothing. 254 real hosts each send their one reply under their own limits
and none is held back. So the hosts namespace gets icmp_ratelimit=0 (no limit per destination)
and icmp_msgs_per_sec and icmp_msgs_burst 254 times their values (what 254 hosts' budgets add up
to). On older kernels, where the overall limit is the machine's (those two settings exist only in
its first namespace), Destination Unreachable is taken out of the hosts namespace's icmp_ratemask
instead, which lifts both limits for it there and nowhere else. Before the cases the script sends
a burst of 254 datagrams to a closed port and prints how many port-unreachables came back, with
the namespace's own limits and with these settings.

The kernel's ARP table is one for the whole machine: every namespace's entries count against
gc_thresh3, so another benchmark's on-link sweep takes the free share from this one. Each run
first waits (up to --table-wait seconds) for the table to hold no more than the program's margin,
prints what it held, and flags a case that ran on a busier table.

For each case: the median wall time of REPEAT runs of
`quorvalinth-scan --find-by-query --game "Counter Strike=PORT" --format csv --from .. --to ..`
(default options, plus --extra-args), the recall (servers listed with their own name / servers),
the peak of neighbour entries resolving at once in the scanner namespace (INCOMPLETE, sampled
every 100 ms) beside the free share, which it must never pass, the bound and the ratio to it.
Then, for reference, once `nmap -sU -p PORT --max-retries 1 -n -Pn` over the same range (stopped
at --nmap-limit, its time for the whole range then estimated from its progress) with what it
reported, and REPEAT times `quakestat -a2s` given the known servers' addresses (it does not
sweep). nmap's UDP scan sends its own A2S_INFO payload to ports 27015-27030 (nmap-payloads) and
an empty datagram to other ports, so with --port outside those it cannot see these servers; on the
scanner's own link it first resolves every address itself (ARP), even with -Pn.

  sudo python3 bench/run-netns-query-bench.py --build-dir build [--repeat 3]
       [--cases routed,onlink,hosts,lan,families,minecraft] [--ceiling 10000] [--nmap-limit 600] [--no-nmap]
       [--no-qstat] [--port 27015] [--table-wait 120] [--extra-args="--rate 100000"]

Only addresses inside the two namespaces are ever sent to: their one link is the veth pair
between them and neither has a route elsewhere. Both are deleted at the end, also on failure,
Ctrl-C or SIGTERM.
"""

import argparse
import csv
import io
import json
import os
import re
import selectors
import shlex
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

import lanfamilies
import lanminecraft
from benchsupport import (communicate_within, info_reply, namespace_lab_tools,
                          serve_until_input_closes, server_name, sh)

GAME = "Counter Strike"
SCANNER_ADDRESS, ROUTER_ADDRESS = "10.233.255.1", "10.233.255.2"
ROUTED_SERVERS = ["10.234.17.5", "10.234.100.200", "10.234.200.33", "10.234.255.250"]
ONLINK_SERVERS = ["10.233.15.201", "10.233.15.230", "10.233.15.250"]
HOSTS_SERVERS = ["10.233.20.200"]
HOSTS = ["10.233.20.%d" % i for i in range(1, 255)]
# key: (name, --from, --to, nmap target, addresses, servers)
CASES = {
    "routed": ("routed silent /16", "10.234.0.0", "10.234.255.255", "10.234.0.0/16", 65536,
               ROUTED_SERVERS),
    "onlink": ("on-link /20", "10.233.0.0", "10.233.15.255", "10.233.0.0/20", 4096,
               ONLINK_SERVERS),
    "hosts": ("/24 of hosts", "10.233.20.1", "10.233.20.254", "10.233.20.1-254", 254,
              HOSTS_SERVERS),
}
# The LAN case's hosts, each with its servers: (address bound to, port, reply, name).
LAN_SCANNER = "10.235.0.1"
LAN_PREFIX = 20
LAN_HOSTS = {
    "10.235.3.10": [("0.0.0.0", 27015, "cstrike", "LAN box one"),
                    ("0.0.0.0", 27017, "cstrike", "LAN box two")],
    "10.235.7.20": [("0.0.0.0", 27015, "hl2mp", "LAN deathmatch")],
    "10.235.11.30": [("0.0.0.0", 23000, "bfield1942", "LAN wake")],
    "10.235.15.40": [("10.235.15.40", 27015, "cstrike", "LAN bound")],
}
# What each server must be listed as: by "address:query port", its game and the port it keeps.
LAN_EXPECTED = {
    "10.235.3.10:27015": ("Counter Strike", 27015, "LAN box one"),
    "10.235.3.10:27017": ("Counter Strike", 27017, "LAN box two"),
    "10.235.7.20:27015": ("Half-Life \u00b2", 27015, "LAN deathmatch"),
    "10.235.11.30:23000": ("Battlefield 1942", 14567, "LAN wake"),
    "10.235.15.40:27015": ("Counter Strike", 27015, "LAN bound"),
}
LAN_HEARING = [k for k in LAN_EXPECTED if not k.startswith("10.235.15.40:")]
LAN_GAMES = ["--game", "Counter Strike", "--game", "Half-Life 2", "--game", "Battlefield 1942"]
TARGETS = {
    "routed": "routed silent /16 in under 20 s",
    "onlink": "on-link /20 within 1.5 x the neighbour-table bound",
    "hosts": "/24 of hosts without a server in under 1 s",
}
CLOSED_PORT = 9  # nobody listens there: the ICMP check's port
A2S_INFO = b"\xff\xff\xff\xffTSource Engine Query\0"


def serve(port, addresses):
    """UDP sockets that answer A2S_INFO with the address's own name; ends when stdin closes."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # the bench ends it, after its last run
    sel = selectors.DefaultSelector()
    for a in addresses:
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.bind((a, port))
        u.setblocking(False)
        sel.register(u, selectors.EVENT_READ, a)

    def answer(key):
        try:
            while True:
                data, peer = key.fileobj.recvfrom(2048)
                if data.startswith(A2S_INFO):
                    key.fileobj.sendto(info_reply(key.data), peer)
        except OSError:
            pass

    serve_until_input_closes(sel, answer)


def delete_namespaces(namespaces):
    for ns in namespaces:
        # Whatever of ours still runs inside (a scan stopped half-way) would keep it alive.
        for pid in sh("ip netns pids %s" % ns, check=False).split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except (ValueError, OSError):
                pass
        sh("ip netns del %s" % ns, check=False)


def lan_reply(kind, name):
    """The answer of a LAN case's server: A2S_INFO's with its game folder, or GameSpy's status."""
    if kind == "bfield1942":
        return ("\\gamename\\bfield1942\\hostname\\%s\\hostport\\14567\\mapname\\Wake"
                "\\numplayers\\4\\maxplayers\\64\\final\\\\queryid\\1.1" % name).encode()
    return (b"\xff\xff\xff\xffI\x11" + name.encode() + b"\0de_dust2\0" + kind.encode() + b"\0"
            + b"Game\0" + struct.pack("<H", 240) + bytes([3, 16, 0]) + b"dl\x00\x00" + b"1.0\0")


def lan_answer(kind, name, data):
    """What a LAN case's server of `kind` answers to `data`, or None."""
    if kind in ("cstrike", "hl2mp", "bfield1942"):
        return lan_reply(kind, name) if data.startswith(A2S_INFO) or data == b"\\status\\" \
            else None
    if kind == "bedrock":
        return lanminecraft.answer(kind, name, data)
    return lanfamilies.answer(kind, name, data)


def serve_lan(specs):
    """The LAN case's servers of one host (specs "bind:port:kind:name"): each answers its query and
    prints "answered NAME TIME" (time.monotonic, one clock for every namespace) every time it
    does; ends when stdin closes."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    sel = selectors.DefaultSelector()
    host = None
    announcing = threading.Event()
    announcing.set()

    def report(name):
        print("answered %s %.6f" % (name.replace(" ", "_"), time.monotonic()), flush=True)

    for spec in specs:
        if spec.startswith("@"):
            host = spec[1:]  # the host's own address, which announcements leave from
            continue
        bind, port, kind, name = spec.split(":", 3)
        if kind in ("java", "world", "announce"):
            world = lanminecraft.start(host, bind, int(port), kind, name, report, announcing)
            if world:
                print("world %d" % world, flush=True)
            continue
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.bind((bind, int(port)))
        u.setblocking(False)
        sel.register(u, selectors.EVENT_READ, (kind, name))
    sel.register(sys.stdin, selectors.EVENT_READ, None)
    print("ready", flush=True)
    while True:
        for key, _ in sel.select():
            if key.data is None:
                # "quiet" stops the announcing scripts; the end of the input ends the servers.
                if sys.stdin.readline().strip() != "quiet":
                    return
                announcing.clear()
                continue
            kind, name = key.data
            try:
                while True:
                    data, peer = key.fileobj.recvfrom(2048)
                    reply = lan_answer(kind, name, data)
                    if reply is not None:
                        key.fileobj.sendto(reply, peer)
                        report(name)
            except OSError:
                pass


class LanLab:
    """A LAN case's bridge and hosts (see the docstring): `hosts` maps each host's address to its
    servers, `scanner` is the scanner's own address on the bridge, `games` what every run asks
    for unless it names its own."""

    def __init__(self, room, hosts=None, scanner=LAN_SCANNER, games=None, tag="l"):
        pid = os.getpid()
        self.room = room  # entries of other work each run waits to fall within
        self.hosts = LAN_HOSTS if hosts is None else hosts
        self.address = scanner
        self.games = LAN_GAMES if games is None else games
        self.scanner = "qvq%s%d" % (tag, pid)
        self.namespaces, self.servers = [], []
        self.answers = {}  # server name: when it first answered
        self.world_port = 0  # the port a world opened to LAN took
        self.lock = threading.Lock()

    def build(self):
        s = "ip -n %s " % self.scanner
        sh("ip netns add " + self.scanner)
        self.namespaces.append(self.scanner)
        for step in ["link set lo up", "link add br0 type bridge",
                     "addr add %s/%d brd + dev br0" % (self.address, LAN_PREFIX), "link set br0 up"]:
            sh(s + step)
        for i, (host, servers) in enumerate(sorted(self.hosts.items())):
            name = "%sh%d" % (self.scanner, i)
            h = "ip -n %s " % name
            sh("ip netns add " + name)
            self.namespaces.append(name)
            for step in [s + "link add lh%d type veth peer name eth0 netns %s" % (i, name),
                         s + "link set lh%d master br0 up" % i, h + "link set lo up",
                         h + "addr add %s/%d brd + dev eth0" % (host, LAN_PREFIX),
                         h + "link set eth0 up"]:
                sh(step)
            specs = ["@" + host] + ["%s:%d:%s:%s" % server for server in servers]
            proc = subprocess.Popen(["ip", "netns", "exec", name, sys.executable,
                                     os.path.abspath(__file__), "--serve-lan"] + specs,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.servers.append(proc)
            line = proc.stdout.readline().strip()
            if line.startswith("world "):
                self.world_port = int(line.split()[1])
                line = proc.stdout.readline().strip()
            if line != "ready":
                raise RuntimeError("the LAN servers did not start")
            threading.Thread(target=self.read_answers, args=(proc,), daemon=True).start()

    def stop_announcing(self):
        """Stops every host's announcing script; the worlds opened to LAN go on announcing."""
        for proc in self.servers:
            proc.stdin.write("quiet\n")
            proc.stdin.flush()

    def read_answers(self, proc):
        for line in proc.stdout:
            fields = line.split()
            if len(fields) == 3 and fields[0] == "answered":
                # The first answer of the run under way (the answers were emptied at its start).
                with self.lock:
                    self.answers.setdefault(fields[1].replace("_", " "), float(fields[2]))

    def read(self, path):
        return sh("ip netns exec %s cat %s" % (self.scanner, path)).strip()

    def run(self, scan, arguments):
        """One run of the command in the scanner's namespace: (wall s, rows by "ip:query port",
        first answer time by server name, start time, packets sent). Asks for the lab's games
        unless `arguments` names some."""
        sh("ip -n %s -4 neigh flush dev br0" % self.scanner, check=False)
        wait_for_quiet_table(self.room, 30)
        with self.lock:
            self.answers = {}
        start = time.monotonic()
        games = [] if "--game" in arguments else self.games
        proc = subprocess.run(["ip", "netns", "exec", self.scanner, scan] + arguments + games
                              + ["--format", "json"], capture_output=True, text=True)
        wall = time.monotonic() - start
        if proc.returncode != 0:
            raise RuntimeError("quorvalinth-scan exited with %d: %s" % (proc.returncode,
                                                                        proc.stderr.strip()))
        rows = {}
        for row in json.loads(proc.stdout):
            key = "%s:%d" % (row["ip"], row["query_port"] or 0)
            rows.setdefault(key, []).append((row["game"], row["port"], row["name"]))
        time.sleep(0.2)  # the servers' last lines
        with self.lock:
            answers = dict(self.answers)
        return wall, rows, answers, start, lanfamilies.packets_sent(proc.stderr)

    def close(self):
        for proc in self.servers:
            if proc.poll() is None:
                try:
                    proc.stdin.close()
                    proc.wait(timeout=5)
                except (OSError, subprocess.TimeoutExpired):
                    proc.kill()
        delete_namespaces(self.namespaces)
        self.namespaces = []


def lan_listed(rows, keys):
    """How many of `keys` are listed exactly once, under the expected game, port and name."""
    return sum(1 for k in keys if rows.get(k) == [LAN_EXPECTED[k]])


def run_lan_case(scan, repeat, free, table):
    """The LAN case; gives its lines for the report and its targets."""
    # The hosts' own entries for the scanner count against the machine's table too.
    lab = LanLab(table - free + len(LAN_HOSTS))
    try:
        lab.build()
        probes = int(sh("ip netns exec %s cat /proc/sys/net/ipv4/neigh/br0/mcast_solicit"
                        % lab.scanner).strip())
        retrans = int(sh("ip netns exec %s cat /proc/sys/net/ipv4/neigh/br0/retrans_time_ms"
                         % lab.scanner).strip()) / 1000.0
        addresses = 2 ** (32 - LAN_PREFIX) - 2
        empty = addresses - 1 - len(LAN_HOSTS)
        bound = empty * probes * retrans / free
        network = "10.235.0.0/%d" % LAN_PREFIX
        heard, lans, sweeps = [], [], []
        for r in range(repeat):
            wall, rows, answers, start, _ = lab.run(scan, ["--lan"])
            lans.append((wall, lan_listed(rows, LAN_HEARING), len(rows)))
            wall, rows, answers, start, _ = lab.run(scan, [network, "--find-by-query"])
            names = [LAN_EXPECTED[k][2] for k in LAN_HEARING]
            times = [answers[n] - start for n in names if n in answers]
            heard.append(max(times) if len(times) == len(names) else float("nan"))
            sweeps.append((wall, lan_listed(rows, LAN_EXPECTED), sum(len(v) for v in rows.values())))
            print("  LAN run %d: --lan %.2f s (%d/%d listed), sweep %.2f s (%d/%d listed, %d rows),"
                  " broadcast-hearing servers answered by %.3f s" % (
                      r + 1, lans[-1][0], lans[-1][1], len(LAN_HEARING), wall, sweeps[-1][1],
                      len(LAN_EXPECTED), sweeps[-1][2], heard[-1]), file=sys.stderr, flush=True)
    finally:
        lab.close()
    lan_wall = statistics.median(w for w, _, _ in lans)
    sweep_wall = statistics.median(w for w, _, _ in sweeps)
    heard_wall = statistics.median(heard)
    lan_ok = all(n == len(LAN_HEARING) and total == n for _, n, total in lans)
    sweep_ok = all(n == len(LAN_EXPECTED) and total == n for _, n, total in sweeps)
    basis = "%d empty x %d x %.1f s / %d free of %d" % (empty, probes, retrans, free, table)
    rows = [("LAN /20", "broadcast heard", heard_wall, "",
             min(n for _, n, _ in sweeps) / len(LAN_EXPECTED), None, bound,
             "the 4 broadcast-hearing servers answered, during the sweep"),
            ("LAN /20", "--lan", lan_wall, "", min(n for _, n, _ in lans) / len(LAN_HEARING),
             None, bound, "broadcast only: the 4 that hear it"),
            ("LAN /20", "quorvalinth-scan", sweep_wall, "",
             min(n for _, n, _ in sweeps) / len(LAN_EXPECTED), None, bound, basis)]
    targets = [
        (lan_ok and lan_wall < 1.5, "--lan lists the 4 broadcast-hearing servers in under 1.5 s",
         lan_wall, bound),
        (sweep_ok and sweep_wall <= 1.5 * bound,
         "LAN sweep lists all 5, once each under its own game, within 1.5 x the bound",
         sweep_wall, bound)]
    return rows, targets


def run_families_case(scan, repeat, free, table, ceiling):
    """The families case (lanfamilies.py); gives its lines for the report and its targets."""
    lab = LanLab(table - free + len(lanfamilies.HOSTS), lanfamilies.HOSTS, lanfamilies.SCANNER,
                 [], "f")
    try:
        lab.build()
        return lanfamilies.run_case(lab, scan, repeat, free, table, ceiling)
    finally:
        lab.close()


def run_minecraft_case(scan, repeat, free, table):
    """The Minecraft case (lanminecraft.py); gives its lines for the report and its targets."""
    lab = LanLab(table - free + len(lanminecraft.HOSTS), lanminecraft.HOSTS, lanminecraft.SCANNER,
                 [], "m")
    try:
        lab.build()
        return lanminecraft.run_case(lab, scan, repeat, free, table)
    finally:
        lab.close()


def icmp_probe(addresses):
    """One datagram to CLOSED_PORT of each address at once; prints how many port-unreachables
    came back within half a second (IP_RECVERR puts them on the socket's error queue)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_IP, 11, 1)  # IP_RECVERR
    s.setblocking(False)
    for a in addresses:
        # With IP_RECVERR an error already queued fails the next send, whoever it is for, and
        # that datagram is not sent: send it again.
        for _ in range(3):
            try:
                s.sendto(b"x", (a, CLOSED_PORT))
                break
            except ConnectionRefusedError:
                continue
            except OSError:
                break
    refused, end = 0, time.monotonic() + 0.5
    while time.monotonic() < end:
        try:
            _, ancillary, _, _ = s.recvmsg(64, 512, socket.MSG_ERRQUEUE)
        except BlockingIOError:
            time.sleep(0.01)
            continue
        for level, kind, data in ancillary:
            if level == socket.SOL_IP and kind == 11 and len(data) >= 8:
                _, origin, icmp_type, icmp_code = struct.unpack_from("<IBBB", data)
                if origin == 2 and icmp_type == 3 and icmp_code == 3:  # ICMP port unreachable
                    refused += 1
    print(refused, flush=True)


class Lab:
    def __init__(self, port):
        pid = os.getpid()
        self.port = port
        self.scanner, self.hosts = "qvqs%d" % pid, "qvqh%d" % pid
        self.namespaces = []
        self.children = []
        self.server = None
        self.quiet = (0, 0.0)  # (entries of other work allowed, seconds to wait for them)

    def build(self):
        s, h = "ip -n %s " % self.scanner, "ip -n %s " % self.hosts
        for ns in (self.scanner, self.hosts):
            sh("ip netns add " + ns)
            self.namespaces.append(ns)
        for step in [s + "link add vs type veth peer name vh netns " + self.hosts,
                     s + "addr add %s/16 dev vs" % SCANNER_ADDRESS,
                     h + "addr add %s/16 dev vh" % ROUTER_ADDRESS,
                     s + "link set lo up", h + "link set lo up", s + "link set vs up",
                     h + "link set vh up",
                     # The routed block: through the router, which owns it all (and drops it).
                     s + "route add 10.234.0.0/16 via " + ROUTER_ADDRESS,
                     h + "route add local 10.234.0.0/16 dev lo"]:
            sh(step)
        batch = "".join("addr add %s/32 dev vh\n" % a for a in ONLINK_SERVERS + HOSTS)
        subprocess.run(["ip", "-n", self.hosts, "-batch", "-"], input=batch, text=True,
                       check=True, stdout=subprocess.DEVNULL)
        # The router drops everything sent to the routed block but to its servers, silently.
        ruleset = ("table inet qvquery {\n chain input {\n  type filter hook input priority 0;\n"
                   "  ip daddr 10.234.0.0/16 ip daddr != { %s } drop\n }\n}\n"
                   % ", ".join(ROUTED_SERVERS))
        subprocess.run(["ip", "netns", "exec", self.hosts, "nft", "-f", "-"], input=ruleset,
                       text=True, check=True)
        self.server = subprocess.Popen(
            ["ip", "netns", "exec", self.hosts, sys.executable, os.path.abspath(__file__),
             "--port", str(self.port), "--serve"] + ROUTED_SERVERS + ONLINK_SERVERS
            + HOSTS_SERVERS, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.children.append(self.server)
        if self.server.stdout.readline().strip() != b"ready":
            raise RuntimeError("the fake servers did not start")

    def close(self):
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)  # let the clean-up finish
        if self.server and self.server.poll() is None:
            try:
                self.server.stdin.close()
                self.server.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                pass
        for child in self.children:
            if child.poll() is None:
                child.kill()
                child.wait()
        delete_namespaces(self.namespaces)
        self.namespaces = []

    def in_scanner(self, argv):
        return ["ip", "netns", "exec", self.scanner] + argv

    def read_scanner(self, path):
        return sh("ip netns exec %s cat %s" % (self.scanner, path)).strip()

    def flush_neighbours(self):
        """Each run starts from the same table: none of the last run's failed entries."""
        sh("ip -n %s -4 neigh flush dev vs" % self.scanner, check=False)

    def settle(self):
        """Flushes the scanner's entries and waits for a quiet ARP table; gives its size."""
        self.flush_neighbours()
        return wait_for_quiet_table(*self.quiet)

    def start(self, argv, **kwargs):
        proc = subprocess.Popen(self.in_scanner(argv), **kwargs)
        self.children.append(proc)
        return proc

    def icmp_replies(self, addresses):
        self.settle()
        proc = self.start([sys.executable, os.path.abspath(__file__), "--icmp-probe"] + addresses,
                          stdout=subprocess.PIPE, text=True)
        out, _ = proc.communicate()
        self.flush_neighbours()
        return int(out.strip() or 0)

    def emulate_distinct_hosts(self, count):
        """Gives the hosts namespace the ICMP budget of `count` hosts (see the docstring);
        returns what was set."""
        base = "/proc/sys/net/ipv4/"

        def read_hosts(name):
            return int(sh("ip netns exec %s cat %s%s" % (self.hosts, base, name)).strip())

        def write_hosts(name, value):
            sh("ip netns exec %s sh -c 'echo %d > %s%s'" % (self.hosts, value, base, name))

        write_hosts("icmp_ratelimit", 0)
        done = ["icmp_ratelimit=0"]
        overall = sh("ip netns exec %s sh -c 'test -e %sicmp_msgs_per_sec && echo yes'"
                     % (self.hosts, base), check=False).strip() == "yes"
        if overall:
            names = ("icmp_msgs_per_sec", "icmp_msgs_burst")
            ours = {}
            for name in names:
                with open(base + name) as f:
                    ours[name] = f.read()
            for name in names:
                value = read_hosts(name) * count
                write_hosts(name, value)
                done.append("%s=%d" % (name, value))
            for name in names:
                with open(base + name) as f:
                    if f.read() != ours[name]:
                        overall = False
            if not overall:  # not per namespace after all: put ours back, use the mask
                for name in names:
                    with open(base + name, "w") as w:
                        w.write(ours[name])
                done = done[:1]
        if not overall:
            mask = read_hosts("icmp_ratemask") & ~(1 << 3)  # type 3, Destination Unreachable
            write_hosts("icmp_ratemask", mask)
            done.append("icmp_ratemask=%d" % mask)
        return ", ".join(done)


def read_table_stat():
    """Entries of the kernel's ARP table (one table for every namespace) and its table_fulls."""
    try:
        with open("/proc/net/stat/arp_cache") as f:
            lines = f.read().split("\n")
    except OSError:
        return None, None
    head = lines[0].split()
    rows = [line.split() for line in lines[1:] if line.strip()]
    entries = int(rows[0][head.index("entries")], 16)
    fulls = sum(int(r[head.index("table_fulls")], 16) for r in rows) \
        if "table_fulls" in head else None
    return entries, fulls


def wait_for_quiet_table(room, seconds):
    """The ARP table is one for every namespace of the machine: another benchmark's entries
    take the free share from this one. Waits up to `seconds` for the whole table to hold no more
    than `room` entries; gives what it holds then."""
    end = time.monotonic() + seconds
    entries, _ = read_table_stat()
    warned = False
    while entries is not None and entries > room and time.monotonic() < end:
        if not warned:
            print("  the machine's ARP table holds %d entries of other work: waiting up to %.0f s"
                  % (entries, seconds), file=sys.stderr, flush=True)
            warned = True
        time.sleep(0.5)
        entries, _ = read_table_stat()
    return entries


class Sampler(threading.Thread):
    """Samples the scanner namespace's resolving neighbour entries and the whole ARP table's
    size every 100 ms until stopped; keeps the peaks."""

    def __init__(self, namespace):
        super().__init__(daemon=True)
        self.namespace = namespace
        self.peak_resolving = 0
        self.peak_table = 0
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            out = sh("ip -n %s -4 neigh show nud incomplete" % self.namespace, check=False)
            self.peak_resolving = max(self.peak_resolving, len(out.splitlines()))
            entries, _ = read_table_stat()
            self.peak_table = max(self.peak_table, entries or 0)
            self.stop.wait(0.1)


def found_servers(text, servers):
    """Servers listed with their own name (Name,Type,Players,IP,Port)."""
    found = set()
    for row in list(csv.reader(io.StringIO(text)))[1:]:
        if len(row) >= 5 and row[3] in servers and row[0] == server_name(row[3]):
            found.add(row[3])
    return found


def run_scan(lab, scan, first, last, port, extra, servers, sample=True):
    baseline = lab.settle()
    _, fulls_before = read_table_stat()
    argv = [scan, "--find-by-query", "--from", first, "--to", last, "--game",
            "%s=%d" % (GAME, port), "--format", "csv"] + extra
    sampler = Sampler(lab.scanner)
    if sample:
        sampler.start()
    start = time.monotonic()
    proc = lab.start(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = proc.communicate()
    wall = time.monotonic() - start
    if sample:
        sampler.stop.set()
        sampler.join()
    if proc.returncode != 0:
        raise RuntimeError("quorvalinth-scan exited with %d: %s" % (proc.returncode, err.strip()))
    _, fulls_after = read_table_stat()
    fulls = fulls_after - fulls_before if fulls_after is not None else None
    sent = re.search(r"(\d+) packets sent", err)
    return {"wall": wall, "found": found_servers(out, set(servers)),
            "resolving": sampler.peak_resolving, "table": sampler.peak_table,
            "baseline": baseline,
            "fulls": fulls, "sent": int(sent.group(1)) if sent else None}


def run_qstat(lab, quakestat, port, servers):
    lab.settle()
    argv = [quakestat, "-json", "-nh"]
    for a in servers:
        argv += ["-a2s", "%s:%d" % (a, port)]
    start = time.monotonic()
    proc = lab.start(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, _ = proc.communicate()
    wall = time.monotonic() - start
    found = set()
    try:
        for row in json.loads(out):
            address = row.get("address", "").split(":")[0]
            if address in servers and row.get("name") == server_name(address):
                found.add(address)
    except ValueError:
        pass
    return wall, found


NMAP_STATS = re.compile(r"(\d+) hosts completed \(\d+ up\), (\d+) undergoing (.+)$")
NMAP_SHARE = re.compile(r"^(.+) Timing: About ([\d.]+)% done")


def run_nmap(lab, nmap, port, target, addresses, servers, limit):
    """nmap's UDP scan of the range. Gives (wall s, servers it saw open, what it reported,
    how it ended, peak resolving). A run stopped at `limit` gives the time its pace so far would
    need for the whole range, from its last progress report: hosts completed plus the done share
    of the group under way ("estimated"). A run stopped still in its host discovery (on a local
    link nmap resolves every address itself before it sends a probe, even with -Pn) gives the
    time of that phase alone ("at least")."""
    lab.settle()
    workdir = tempfile.mkdtemp(prefix="qvq-nmap-")
    grepable = os.path.join(workdir, "out.gnmap")
    argv = [nmap, "-sU", "-p", str(port), "--max-retries", "1", "-n", "-Pn", "-oG", grepable,
            "--stats-every", "5s", target]
    # Its progress goes to standard output, which it would hold back in a pipe until the end.
    if shutil.which("stdbuf"):
        argv = ["stdbuf", "-oL"] + argv
    sampler = Sampler(lab.scanner)
    sampler.start()
    proc = lab.start(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    progress, finished, wall = communicate_within(proc, limit)
    sampler.stop.set()
    sampler.join()
    try:
        with open(grepable) as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    shutil.rmtree(workdir, ignore_errors=True)
    states, reported = {}, set()
    for line in lines:
        fields = line.split()
        if line.startswith("Host:") and "Ports:" in line:
            reported.add(fields[1])
            match = re.search(r"%d/([^/]+)/udp" % port, line)
            if match:
                states.setdefault(match.group(1), set()).add(fields[1])
        elif line.startswith("Host:") and "Status: Down" in line:
            reported.add(fields[1])
            states.setdefault("down", set()).add(fields[1])
    seen = states.get("open", set()) & set(servers)
    summary = ", ".join("%d %s" % (len(v), k) for k, v in
                        sorted(states.items(), key=lambda kv: -len(kv[1])))
    ended = "finished"
    if not finished:
        completed, phase, share = 0, None, 0.0
        for line in progress.splitlines():
            m = NMAP_STATS.search(line)
            if m:
                completed, undergoing, phase = int(m.group(1)), int(m.group(2)), m.group(3)
                share = 0.0
            m = NMAP_SHARE.search(line.strip())
            if m and phase and m.group(1) in phase:
                share = float(m.group(2)) / 100
        done = float(len(reported))
        if phase and "UDP Scan" in phase:
            done = max(done, completed + undergoing * share)
        if done >= 1:
            wall, ended = wall * addresses / done, "estimated"
            summary = "stopped at %.0f s, about %d of %d hosts done; %s" % (
                limit, done, addresses, summary or "no host reported yet")
        elif share > 0:
            wall, ended = wall / share, "at least"
            summary = "stopped at %.0f s, %.0f%% through its %s of %d hosts" % (
                limit, 100 * share, phase.strip(), undergoing)
        else:
            ended = "at least"
            summary = "stopped at %.0f s, no progress reported" % limit
    return wall, seen, summary or "nothing", ended, sampler.peak_resolving


def option_value(extra, name, default):
    for i, arg in enumerate(extra):
        if arg == name and i + 1 < len(extra):
            return extra[i + 1]
        if arg.startswith(name + "="):
            return arg.split("=", 1)[1]
    return default


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(__file__), "..",
                                                            "build"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--cases", default="routed,onlink,hosts,lan,families,minecraft")
    parser.add_argument("--ceiling", type=float, default=10000.0,
                        help="the sweep's default packets a second on routed targets (bounds)")
    parser.add_argument("--port", type=int, default=27015,
                        help="the servers' port (Counter Strike's game port)")
    parser.add_argument("--nmap-limit", type=float, default=600.0,
                        help="seconds after which an nmap run is stopped and its time estimated "
                             "from its progress")
    parser.add_argument("--table-wait", type=float, default=120.0,
                        help="seconds each run waits for other work's ARP entries to fall within "
                             "the margin (the table is one for the whole machine)")
    parser.add_argument("--no-nmap", action="store_true")
    parser.add_argument("--no-qstat", action="store_true")
    parser.add_argument("--extra-args", default="",
                        help='more options for quorvalinth-scan, e.g. --extra-args="--rate 100000"')
    parser.add_argument("--serve", nargs="*", help=argparse.SUPPRESS)
    parser.add_argument("--icmp-probe", nargs="*", help=argparse.SUPPRESS)
    parser.add_argument("--serve-lan", nargs="*", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.serve_lan is not None:
        serve_lan(args.serve_lan)
        return 0
    if args.serve is not None:
        serve(args.port, args.serve)
        return 0
    if args.icmp_probe is not None:
        icmp_probe(args.icmp_probe)
        return 0

    cases = [c for c in args.cases.split(",") if c]
    for c in cases:
        if c not in CASES and c not in ("lan", "families", "minecraft"):
            sys.exit("unknown case %s (routed, onlink, hosts, lan, families, minecraft)" % c)
    scan = namespace_lab_tools(args.build_dir)
    nmap = None if args.no_nmap else shutil.which("nmap")
    quakestat = None if args.no_qstat else shutil.which("quakestat")
    if not args.no_nmap and not nmap:
        print("nmap is not installed (apt-get install nmap): left out", file=sys.stderr)
    if not args.no_qstat and not quakestat:
        print("quakestat is not installed (apt-get install qstat): left out", file=sys.stderr)
    extra = shlex.split(args.extra_args)
    retries = int(option_value(extra, "--retries", "1"))
    query_timeout = float(option_value(extra, "--query-timeout", "1"))

    with open("/proc/sys/net/ipv4/neigh/default/gc_thresh3") as f:
        table = int(f.read())
    free = table - max(16, table // 8)

    def interrupted(signum, frame):
        raise KeyboardInterrupt

    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, interrupted)

    lab = Lab(args.port)
    # Others' entries beyond the margin the program keeps would take from its free share.
    lab.quiet = (table - free, args.table_wait)
    rows, targets, notes = [], [], []
    lan_targets = []
    try:
        if "lan" in cases:
            lan_rows, lan_targets = run_lan_case(scan, args.repeat, free, table)
            rows += lan_rows
        if "families" in cases:
            family_rows, family_targets = run_families_case(scan, args.repeat, free, table,
                                                            args.ceiling)
            rows += family_rows
            lan_targets += family_targets
        if "minecraft" in cases:
            minecraft_rows, minecraft_targets = run_minecraft_case(scan, args.repeat, free, table)
            rows += minecraft_rows
            lan_targets += minecraft_targets
        cases = [c for c in cases if c not in ("lan", "families", "minecraft")]
        if cases:
            lab.build()
            probes = int(lab.read_scanner("/proc/sys/net/ipv4/neigh/vs/mcast_solicit"))
            retrans = int(lab.read_scanner("/proc/sys/net/ipv4/neigh/vs/retrans_time_ms")) / 1000.0
            resolution = probes * retrans
        if "hosts" in cases:
            before = lab.icmp_replies(HOSTS)
            settings = lab.emulate_distinct_hosts(len(HOSTS))
            time.sleep(0.2)
            after = lab.icmp_replies(HOSTS)
            notes.append("ICMP in the /24: a burst of %d datagrams to a closed port brought back "
                         "%d port-unreachables with one namespace's limits, %d with %s"
                         % (len(HOSTS), before, after, settings))
            print("  " + notes[-1], file=sys.stderr, flush=True)

        for key in cases:
            name, first, last, target, addresses, servers = CASES[key]
            if key == "routed":
                asks = addresses * (1 + retries)
                bound = asks / args.ceiling + query_timeout * (1 + retries)
                basis = "%d x %d asks / %.0f per s + %.1f s x %d" % (
                    addresses, 1 + retries, args.ceiling, query_timeout, 1 + retries)
            elif key == "onlink":
                empty = addresses - len(servers)
                bound = empty * resolution / free
                basis = "%d empty x %d x %.1f s / %d free of %d" % (
                    empty, probes, retrans, free, table)
            else:
                fixed = []
                for r in range(args.repeat):
                    run = run_scan(lab, scan, servers[0], servers[0], args.port, extra, servers,
                                   sample=False)
                    fixed.append(run["wall"])
                fixed_s = statistics.median(fixed)
                bound = fixed_s + addresses / args.ceiling
                basis = "%.3f s alone on the server + %d / %.0f per s" % (
                    fixed_s, addresses, args.ceiling)
            runs = []
            for r in range(args.repeat):
                run = run_scan(lab, scan, first, last, args.port, extra, servers)
                runs.append(run)
                print("  %-18s run %d: %7.2f s  %d/%d found  %s packets  peak %d resolving "
                      "(free %d); whole ARP table: %s at the start, peak %d, full %s times" % (
                          name, r + 1, run["wall"], len(run["found"]), len(servers),
                          run["sent"], run["resolving"], free, run["baseline"], run["table"],
                          run["fulls"]), file=sys.stderr, flush=True)
            wall = statistics.median(x["wall"] for x in runs)
            recall = min(len(x["found"]) for x in runs) / len(servers)
            resolving = max(x["resolving"] for x in runs)
            fulls = sum(x["fulls"] or 0 for x in runs)
            busy = max(x["baseline"] or 0 for x in runs)
            rows.append((name, "quorvalinth-scan", wall, "", recall, resolving, bound, basis))
            if key == "routed":
                met = wall < 20.0
            elif key == "onlink":
                met = wall <= 1.5 * bound
            else:
                met = wall < 1.0
            targets.append((met and recall == 1.0, TARGETS[key], wall, bound, recall,
                            len(servers), resolving, fulls, busy))
            if quakestat:
                q = [run_qstat(lab, quakestat, args.port, servers) for _ in range(args.repeat)]
                q_wall = statistics.median(w for w, _ in q)
                rows.append((name, "qstat, given addrs", q_wall, "",
                             min(len(f) for _, f in q) / len(servers), None, bound,
                             "asked the %d servers' addresses only" % len(servers)))
            if nmap:
                print("  %-18s nmap -sU ..." % name, file=sys.stderr, flush=True)
                n_wall, seen, summary, ended, n_resolving = run_nmap(
                    lab, nmap, args.port, target, addresses, servers, args.nmap_limit)
                rows.append((name, {"finished": "nmap -sU", "estimated": "nmap -sU (est.)",
                                    "at least": "nmap -sU (at least)"}[ended], n_wall,
                             {"finished": "", "estimated": "~", "at least": ">"}[ended],
                             len(seen) / len(servers), n_resolving, bound,
                             "reported: " + summary))
                print("  %-18s nmap -sU: %.1f s (%s); %s" % (name, n_wall, ended, summary),
                      file=sys.stderr, flush=True)
    except KeyboardInterrupt:
        print("\ninterrupted: deleting the namespaces", file=sys.stderr)
        return 130
    finally:
        lab.close()

    print("\nscan options: --find-by-query --game \"%s=%d\" --format csv%s; bounds with a "
          "ceiling of %.0f packets/s, time-out %.1f s, %d retries; neighbour table %d, free "
          "share %d; %d run(s) each" % (GAME, args.port, (" " + args.extra_args)
                                        if args.extra_args else "", args.ceiling, query_timeout,
                                        retries, table, free, args.repeat))
    for note in notes:
        print(note)
    print("\n%-18s %-19s %9s %7s %15s %8s %8s  %s" % (
        "case", "tool", "wall s", "recall", "peak resolving", "bound s", "x bound", "bound from"))
    for name, tool, wall, mark, recall, resolving, bound, basis in rows:
        print("%-18s %-19s %9s %6.0f%% %15s %8.2f %8.2f  %s" % (
            name, tool, (mark + "%.0f" if mark else "%.3f" if wall < 1 else "%.2f") % wall,
            100 * recall, "%d / %d" % (resolving, free) if resolving is not None else "-", bound,
            wall / bound, basis))
    print()
    for met, text, wall, bound in lan_targets:
        print("%s %s: %.2f s (%.2f x bound %.2f s)" % ("ok  " if met else "MISS", text, wall,
                                                       wall / bound, bound))
    for met, text, wall, bound, recall, count, resolving, fulls, busy in targets:
        print("%s %s: %.2f s (%.2f x bound %.2f s), %d/%d servers found%s" % (
            "ok  " if met else "MISS", text, wall, wall / bound, bound, round(recall * count),
            count, "" if busy <= table - free else
            " (disturbed: other work held %d entries of the machine's ARP table)" % busy))
    over = [t for t in targets if t[6] > free or t[7]]
    if over:
        for t in over:
            print("MISS neighbour entries in %s: peak %d resolving of a free share of %d%s" % (
                t[1].split(" in ")[0].split(" within ")[0], t[6], free,
                "; the machine's table (one for all namespaces) was full %d times during its "
                "runs" % t[7] if t[7] else ""))
    else:
        print("ok   neighbour entries resolving stayed within the free share (%d) in every case"
              % free)
    return 0


if __name__ == "__main__":
    sys.exit(main())
