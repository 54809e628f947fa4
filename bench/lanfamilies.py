"""The families case of run-netns-query-bench.py: a LAN of its own on a bridge (10.236.0.0/20, a
namespace for each host) with one server of each family of protocols, each where that family's
LAN list looks: a Team Fortress 2 server on the second port of the Steam block (27016), a Quake
III Arena server on the second of its block (27961), a Call of Duty 4 server on its base port
(28960), an Unreal Tournament server whose GameSpy query port (7790) is off its default and
known only to its beacon on 8777, and an Unreal Tournament 2004 server (7778). All are bound to
every address of their host, so all hear a broadcast.

Measured: `--lan` with those five games named (all five listed, each once under its own game,
in under 1.5 s, its wait included), `--lan` for every game (no slower, but for the period it
listens for Minecraft's LAN worlds, which can outlast the broadcasts' wait), the datagrams each
`--lan` round sends, and the whole `--find-by-query --game all` sweep of the /20 beside the
larger of its two bounds: the neighbour table's (every empty address holds an entry for the
kernel's resolution time, the free share at a time) and the pace ceiling's (the packets the
sweep sent, at the default packets a second). Target: within 1.5 x."""

import json
import statistics
import struct
import sys

SCANNER = "10.236.0.1"
PREFIX = 20
# Each host with its servers: (address bound to, port, kind, name).
HOSTS = {
    "10.236.2.10": [("0.0.0.0", 27016, "tf", "LAN fortress")],
    "10.236.5.20": [("0.0.0.0", 27961, "baseq3", "LAN arena")],
    "10.236.8.30": [("0.0.0.0", 28960, "cod4", "LAN crash")],
    "10.236.11.40": [("0.0.0.0", 7790, "ut", "LAN deck"), ("0.0.0.0", 8777, "beacon", "beacon")],
    "10.236.14.50": [("0.0.0.0", 7778, "ut2004", "LAN torlan")],
}
# What each server must be listed as: by "address:query port", its game, its port and its name.
EXPECTED = {
    "10.236.2.10:27016": ("Team Fortress 2", 27016, "LAN fortress"),
    "10.236.5.20:27961": ("Quake III Arena", 27961, "LAN arena"),
    "10.236.8.30:28960": ("Call of Duty 4", 28960, "LAN crash"),
    "10.236.11.40:7790": ("Unreal Tournament", 7789, "LAN deck"),
    "10.236.14.50:7778": ("Unreal Tournament 2004", 7777, "LAN torlan"),
}
# How long `--lan` for every game listens for Minecraft's LAN worlds: one announcement period of
# 1.5 s and the program's margin of 0.3 s.
LISTEN = 1.8
NAMED = ["--game", "tf2", "--game", "q3", "--game", "cod4", "--game", "ut99", "--game", "ut2004"]
A2S_INFO = b"\xff\xff\xff\xffTSource Engine Query\0"


def unreal_string(text):
    return bytes([len(text) + 1]) + text + b"\0"


def answer(kind, name, request):
    """The reply of a families server of `kind` to `request`, or None when it is not its query."""
    text = name.encode()
    if kind == "tf" and request.startswith(A2S_INFO):
        return (b"\xff\xff\xff\xffI\x11" + text + b"\0ctf_2fort\0tf\0Team Fortress\0"
                + struct.pack("<H", 440) + bytes([2, 24, 0]) + b"dl\x00\x01" + b"8604674\0")
    if kind in ("baseq3", "cod4") and request == b"\xff\xff\xff\xffgetstatus":
        gamename = b"baseq3" if kind == "baseq3" else b"Call of Duty 4"
        return (b"\xff\xff\xff\xffstatusResponse\n\\sv_hostname\\" + text + b"\\mapname\\q3dm17"
                b"\\gamename\\" + gamename + b"\\sv_maxclients\\16\n" + b'3 20 "Visor"\n')
    if kind == "ut" and request == b"\\status\\":
        return (b"\\gamename\\ut\\hostname\\" + text + b"\\hostport\\7789\\mapname\\DM-Deck16]["
                b"\\numplayers\\0\\maxplayers\\16\\queryid\\1.1\\final\\")
    if kind == "beacon" and request == b"REPORTQUERY":
        return b"ut 7790"
    if kind == "ut2004" and request == b"\x79\x00\x00\x00\x00":
        return (b"\x80\x00\x00\x00\x00" + struct.pack("<l", 0) + unreal_string(b"")
                + struct.pack("<ll", 7777, 7778) + unreal_string(text)
                + unreal_string(b"ONS-Torlan") + unreal_string(b"ONSOnslaughtGame")
                + struct.pack("<llll", 0, 32, 0, 0) + unreal_string(b""))
    return None


def listed(rows):
    """How many of the five are listed exactly once, under the expected game, port and name."""
    return sum(1 for key, row in EXPECTED.items() if rows.get(key) == [row])


def run_case(lab, scan, repeat, free, table, ceiling):
    """Runs the case with the command `scan` in `lab` (run-netns-query-bench's LanLab, made with
    HOSTS); gives its lines for the report and its targets."""
    probes = int(lab.read("/proc/sys/net/ipv4/neigh/br0/mcast_solicit"))
    retrans = int(lab.read("/proc/sys/net/ipv4/neigh/br0/retrans_time_ms")) / 1000.0
    addresses = 2 ** (32 - PREFIX) - 2
    empty = addresses - 1 - len(HOSTS)
    table_bound = empty * probes * retrans / free
    network = "10.236.0.0/%d" % PREFIX
    named, every, sweeps = [], [], []
    for r in range(repeat):
        wall, rows, _, _, sent = lab.run(scan, ["--lan"] + NAMED)
        named.append((wall, listed(rows), sum(len(v) for v in rows.values()), sent))
        wall, rows, _, _, sent = lab.run(scan, ["--lan"])
        every.append((wall, listed(rows), sum(len(v) for v in rows.values()), sent))
        wall, rows, _, _, sent = lab.run(scan, [network, "--find-by-query", "--game", "all"])
        sweeps.append((wall, listed(rows), sum(len(v) for v in rows.values()), sent))
        print("  families run %d: --lan named %.2f s (%d/5, %d datagrams), --lan every game %.2f s "
              "(%d/5, %d datagrams), sweep of every game %.2f s (%d/5, %d rows, %d datagrams)" % (
                  r + 1, named[-1][0], named[-1][1], named[-1][3], every[-1][0], every[-1][1],
                  every[-1][3], sweeps[-1][0], sweeps[-1][1], sweeps[-1][2], sweeps[-1][3]),
              file=sys.stderr, flush=True)
    named_wall = statistics.median(w for w, _, _, _ in named)
    every_wall = statistics.median(w for w, _, _, _ in every)
    sweep_wall = statistics.median(w for w, _, _, _ in sweeps)
    sweep_sent = statistics.median(s for _, _, _, s in sweeps)
    pace_bound = sweep_sent / ceiling
    bound = max(table_bound, pace_bound)
    whole = lambda runs: all(n == len(EXPECTED) and total == n for _, n, total, _ in runs)
    recall = lambda runs: min(n for _, n, _, _ in runs) / len(EXPECTED)
    basis = ("larger of %d empty x %d x %.1f s / %d free of %d = %.2f s and %d packets / %.0f "
             "per s = %.2f s" % (empty, probes, retrans, free, table, table_bound, sweep_sent,
                                 ceiling, pace_bound))
    rows = [("families /20", "--lan, 5 named", named_wall, "", recall(named), None, bound,
             "%d datagrams a round" % statistics.median(s for _, _, _, s in named)),
            ("families /20", "--lan, every game", every_wall, "", recall(every), None, bound,
             "%d datagrams a round" % statistics.median(s for _, _, _, s in every)),
            ("families /20", "--game all sweep", sweep_wall, "", recall(sweeps), None, bound,
             basis)]
    targets = [
        (whole(named) and named_wall < 1.5,
         "--lan with the five games named lists each once under its own game in under 1.5 s",
         named_wall, bound),
        (whole(every) and every_wall <= max(named_wall, LISTEN) * 1.1,
         "--lan for every game lists the same five and is no slower but for the %.1f s listen"
         % LISTEN, every_wall, bound),
        (whole(sweeps) and sweep_wall <= 1.5 * bound,
         "--find-by-query --game all over the /20 within 1.5 x the larger bound", sweep_wall,
         bound)]
    return rows, targets


def packets_sent(stderr):
    """The packets a run sent, from the JSON summary on its standard error."""
    for line in reversed(stderr.strip().splitlines()):
        try:
            return json.loads(line)["queries"]["packets_sent"]
        except (ValueError, KeyError, TypeError):
            continue
    return 0
