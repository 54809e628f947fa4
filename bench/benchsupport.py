"""What the benchmark scripts share: their fake servers' addresses, names and replies, the
listeners that accept and close, and running a peer with a time limit."""

import os
import random
import selectors
import socket
import struct
import subprocess
import sys
import time


def sh(command, check=True):
    """Runs a shell command and gives its output, standard error included."""
    return subprocess.run(command, shell=True, check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True).stdout


def loopback_addresses(count, seed):
    """COUNT different addresses in 127.0.0.0/16, drawn from SEED, in address order. Host parts
    1 to 254 keep clear of .0 and .255, which some tools treat apart."""
    rnd = random.Random(seed)
    chosen = set()
    while len(chosen) < count:
        chosen.add("127.0.%d.%d" % (rnd.randrange(256), rnd.randrange(1, 255)))
    return sorted(chosen, key=lambda a: tuple(int(x) for x in a.split(".")))


def server_name(address):
    return "Bench server %s" % address


def info_reply(address):
    """The Source engine's A2S_INFO reply of a fake server, named after its address."""
    return (b"\xff\xff\xff\xffI\x11" + server_name(address).encode() + b"\0de_dust2\0cstrike\0"
            + b"Counter-Strike\0" + struct.pack("<H", 240) + bytes([3, 16, 0]) + b"dl\x00\x00"
            + b"1.0.0.0\0")


def accept_and_close(endpoints):
    """Listens on every (address, port) and closes whatever connects, so that the accept queues
    never fill over many runs; says "ready" on standard output, and ends when standard input
    closes."""
    sel = selectors.DefaultSelector()
    for address, port in endpoints:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((address, port))
        s.listen(256)
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)

    def close_it(key):
        try:
            key.fileobj.accept()[0].close()
        except OSError:
            pass

    serve_until_input_closes(sel, close_it)


def serve_until_input_closes(sel, handle):
    """Says "ready" on standard output, then calls HANDLE with the key of each socket of SEL that
    can be read, until standard input closes."""
    sel.register(sys.stdin, selectors.EVENT_READ)
    print("ready", flush=True)
    while True:
        for key, _ in sel.select():
            if key.fileobj is sys.stdin:
                return
            handle(key)


def communicate_within(proc, limit):
    """Waits at most LIMIT seconds for PROC, stopping it then. Gives (output, finished, wall s)
    with the wall time counted from the call."""
    start = time.monotonic()
    try:
        out, _ = proc.communicate(timeout=limit)
        finished = True
    except subprocess.TimeoutExpired:
        proc.terminate()
        out, _ = proc.communicate()
        finished = False
    return out, finished, time.monotonic() - start


def namespace_lab_tools(build_dir):
    """The checks a benchmark in network namespaces makes before it starts: root, iproute2 and
    nftables, and the built command. Gives the command's path; exits with the reason otherwise."""
    if os.geteuid() != 0:
        sys.exit("network namespaces need root")
    for tool in ("/usr/sbin/ip", "/usr/sbin/nft"):
        if not os.access(tool, os.X_OK):
            sys.exit("%s is not installed (iproute2, nftables)" % tool)
    scan = os.path.join(os.path.abspath(build_dir), "quorvalinth-scan")
    if not os.access(scan, os.X_OK):
        sys.exit("missing %s: build quorvalinth-scan first" % scan)
    return scan
