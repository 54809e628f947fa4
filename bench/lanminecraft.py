"""The Minecraft case of run-netns-query-bench.py: a LAN of its own on a bridge (10.237.0.0/20, a
namespace for each host) with a Minecraft: Java Edition dedicated server on 25565, a Java world
opened to LAN on a random port of another host that announces itself to 224.0.2.60:4445 every
1.5 s, and a Minecraft: Bedrock Edition server on 19132. A dedicated server announces nothing: its
host runs the small announcing script some admins run for theirs, once with it and once without
(the `--lan` run without it lists the other two).

Measured: `--lan --game minecraft --game bedrock` (target: all three listed, each once, within
1.5 s after the first announcement period, 3.1 s at most) and the `--find-by-query` sweep of the
/20 for both games beside its bound, the neighbour table's: every empty address holds an entry
for the kernel's resolution time, the free share at a time."""

import json
import socket
import statistics
import struct
import sys
import threading
import time

SCANNER = "10.237.0.1"
PREFIX = 20
JAVA_HOST, WORLD_HOST, BEDROCK_HOST = "10.237.2.10", "10.237.5.20", "10.237.8.30"
# Each host with its servers: (address bound to, port, kind, name); port 0 takes a random one.
HOSTS = {
    JAVA_HOST: [("0.0.0.0", 25565, "java", "Dedicated"), ("0.0.0.0", 25565, "announce", "-")],
    WORLD_HOST: [("0.0.0.0", 0, "world", "Steve - Hilltop")],
    BEDROCK_HOST: [("0.0.0.0", 19132, "bedrock", "Island")],
}
GAMES = ["--game", "minecraft", "--game", "bedrock"]
GROUP, ANNOUNCE_PORT, PERIOD = "224.0.2.60", 4445, 1.5
PING_MAGIC = bytes.fromhex("00ffff00fefefefefdfdfdfd12345678")


def varint(value):
    out = b""
    while True:
        byte, value = value & 0x7F, value >> 7
        out += bytes([byte | (0x80 if value else 0)])
        if not value:
            return out


def status_frame(name):
    body = json.dumps({"version": {"name": "1.20.4", "protocol": 765},
                       "players": {"max": 10, "online": 1,
                                   "sample": [{"name": "Alex", "id": "0"}]},
                       "description": {"text": name}}).encode()
    packet = varint(0) + varint(len(body)) + body
    return varint(len(packet)) + packet


def answer(kind, name, request):
    """The Bedrock server's pong to RakNet's unconnected ping, or None."""
    if kind != "bedrock" or len(request) < 33 or request[0] != 0x01:
        return None
    text = ("MCPE;%s;390;1.20.1;1;10;7;%s;Survival;1;19132;19133;" % (name, name)).encode()
    return (b"\x1c" + request[1:9] + struct.pack(">Q", 7) + PING_MAGIC
            + struct.pack(">H", len(text)) + text)


def announce(address, port, name, going):
    """Announces a world at `port` from `address` every period while `going` is set."""
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
    text = ("[MOTD]%s[/MOTD][AD]%d[/AD]" % (name, port)).encode()
    while going.is_set():
        sender.sendto(text, (GROUP, ANNOUNCE_PORT))
        time.sleep(PERIOD)


def serve_java(listener, name, report):
    """Answers each connection's status ask with the server's status, then closes it."""
    reply = status_frame(name)
    while True:
        try:
            client, _ = listener.accept()
        except OSError:
            return
        with client:
            client.settimeout(2)
            asked = b""
            try:
                while not asked.endswith(b"\x01\x00"):
                    more = client.recv(512)
                    if not more:
                        break
                    asked += more
                client.sendall(reply)
                report(name)
            except OSError:
                pass


def start(host, bind, port, kind, name, report, announcing):
    """Starts a server of `kind` that is no datagram server (a Java one over TCP, a world that
    also announces itself, or the announcing script, which stops once `announcing` is cleared);
    gives the port a world took, else 0."""
    if kind == "announce":
        threading.Thread(target=announce, args=(host, port, name, announcing), daemon=True).start()
        return 0
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((bind, port))
    listener.listen(64)
    port = listener.getsockname()[1]
    threading.Thread(target=serve_java, args=(listener, name, report), daemon=True).start()
    if kind != "world":
        return 0
    always = threading.Event()
    always.set()
    threading.Thread(target=announce, args=(host, port, name, always), daemon=True).start()
    return port


def expected(world_port):
    """What each server must be listed as, by "address:query port": its game, port and name."""
    return {"%s:25565" % JAVA_HOST: ("Minecraft", 25565, "Dedicated"),
            "%s:%d" % (WORLD_HOST, world_port): ("Minecraft", world_port, "Steve - Hilltop"),
            "%s:19132" % BEDROCK_HOST: ("Minecraft: Bedrock Edition", 19132, "Island")}


def run_case(lab, scan, repeat, free, table):
    """Runs the case in `lab` (run-netns-query-bench's LanLab, made with HOSTS, its world's port
    read from what its server printed); gives its lines for the report and its targets."""
    probes = int(lab.read("/proc/sys/net/ipv4/neigh/br0/mcast_solicit"))
    retrans = int(lab.read("/proc/sys/net/ipv4/neigh/br0/retrans_time_ms")) / 1000.0
    empty = 2 ** (32 - PREFIX) - 2 - 1 - len(HOSTS)
    bound = empty * probes * retrans / free
    want = expected(lab.world_port)
    count = lambda rows, keys: sum(1 for k in keys if rows.get(k) == [want[k]])
    lans, sweeps = [], []
    for r in range(repeat):
        wall, rows, _, _, sent = lab.run(scan, ["--lan"] + GAMES)
        lans.append((wall, count(rows, want), sum(len(v) for v in rows.values()), sent))
        wall, rows, _, _, sent = lab.run(scan, ["10.237.0.0/%d" % PREFIX, "--find-by-query"] + GAMES)
        sweeps.append((wall, count(rows, want), sum(len(v) for v in rows.values()), sent))
        print("  minecraft run %d: --lan %.2f s (%d/3, %d datagrams), sweep %.2f s (%d/3)" % (
            r + 1, lans[-1][0], lans[-1][1], lans[-1][3], sweeps[-1][0], sweeps[-1][1]),
            file=sys.stderr, flush=True)
    lab.stop_announcing()
    wall, rows, _, _, _ = lab.run(scan, ["--lan"] + GAMES)
    unannounced = count(rows, want)
    lan_wall = statistics.median(w for w, _, _, _ in lans)
    sweep_wall = statistics.median(w for w, _, _, _ in sweeps)
    whole = lambda runs: all(n == 3 and total == 3 for _, n, total, _ in runs)
    recall = lambda runs: min(n for _, n, _, _ in runs) / 3
    basis = "%d empty x %d x %.1f s / %d free of %d = %.2f s" % (empty, probes, retrans, free,
                                                                 table, bound)
    # The first announcement period (with the game's own margin of 0.1 s) and 1.5 s after it.
    lan_bound = PERIOD + 0.1 + 1.5
    rows = [("minecraft /20", "--lan", lan_wall, "", recall(lans), None, lan_bound,
             "%d of 3 without the dedicated server's announcer, in %.2f s" % (unannounced, wall)),
            ("minecraft /20", "sweep", sweep_wall, "", recall(sweeps), None, bound, basis)]
    targets = [
        (whole(lans) and lan_wall <= lan_bound,
         "--lan lists the three each once within 1.5 s after the first announcement period",
         lan_wall, lan_bound),
        (whole(sweeps) and sweep_wall <= 1.5 * bound,
         "--find-by-query over the /20 within 1.5 x the neighbour table's bound", sweep_wall,
         bound)]
    return rows, targets
