"""Game servers' status queries on loopback: UDP sockets that answer A2S_INFO (the Source engine's
query, on the game port) or GameSpy's \\status\\ (Battlefield 1942's, on its own query port) the
way real servers lay out their replies, or that only count what reaches them. One thread serves
them all; every datagram received is counted per socket, so a test can tell whether the window
sent anything at all."""

import socket
import struct
import threading

import session

SOURCE_INFO_REQUEST = b"\xff\xff\xff\xffTSource Engine Query\x00"
GAMESPY_STATUS_REQUEST = b"\\status\\"
# Battlefield 1942 answers its query here unless its server was started with another port. A
# test binds it on an address of its own in 127.0.0.0/8, where nothing else is.
GAMESPY_QUERY_PORT = 23000
# Loopback's broadcast address: the kernel delivers a datagram sent there to every socket bound to
# every local address, as a LAN's broadcast reaches every host.
LOOPBACK_BROADCAST = "127.255.255.255"
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)


def source_info(name, players, max_players):
    """A2S_INFO's reply, type 'I', as a Source server sends it."""
    def string(text):
        return text.encode() + b"\x00"
    return (b"\xff\xff\xff\xffI" + bytes([17]) + string(name) + string("de_dust2")
            + string("cstrike") + string("Counter-Strike: Source") + struct.pack("<H", 240)
            + bytes([players, max_players, 0]) + b"dl" + bytes([0, 1]) + string("1.0.0.71"))


def gamespy_status(name, players, max_players):
    """A GameSpy status reply in one packet, as Battlefield 1942 sends a short one."""
    pairs = [("gamename", "bfield1942"), ("gamever", "v1.612"), ("hostname", name),
             ("hostport", "14567"), ("mapname", "Wake Island"), ("gametype", "conquest"),
             ("numplayers", str(players)), ("maxplayers", str(max_players))]
    body = "".join("\\%s\\%s" % pair for pair in pairs)
    return (body + "\\final\\\\queryid\\37.1").encode()


class QueryServers(session.LoopbackSockets):
    def __init__(self):
        super().__init__()
        self._lock = threading.Lock()
        self._counts = {}

    def source(self, address, port, name, players, max_players):
        self._add(address, port, lambda request: source_info(name, players, max_players)
                  if request.startswith(SOURCE_INFO_REQUEST) else None)

    def gamespy(self, address, port, name, players, max_players):
        self._add(address, port, lambda request: gamespy_status(name, players, max_players)
                  if request == GAMESPY_STATUS_REQUEST else None)

    def silent(self, address, port):
        """Counts what arrives and never answers; returns the port (a free one for 0). Address
        "0.0.0.0" takes the port on every local address, so that one socket sees a sweep of a
        whole loopback range."""
        return self._add(address, port, lambda request: None)

    def source_on_broadcast(self, name, players, max_players):
        """A Source server on every local address (a free port, returned) that answers only what
        reached it by broadcast: a row it fills can have come from the broadcast alone, never from
        the asks one by one that follow it, which it counts (unicasts()) and leaves unanswered."""
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        server.bind(("0.0.0.0", 0))
        port = server.getsockname()[1]
        self._register(server, (("0.0.0.0", port), lambda request: source_info(
            name, players, max_players) if request.startswith(SOURCE_INFO_REQUEST) else None,
            True))
        return port

    def unicasts(self, port):
        """Datagrams that reached the broadcast-only server of `port` not by broadcast."""
        with self._lock:
            return self._counts.get(("unicast", port), 0)

    def received(self, address, port):
        with self._lock:
            return self._counts.get((address, port), 0)

    def total_received(self):
        with self._lock:
            return sum(self._counts.values())

    def _add(self, address, port, answer):
        assert address.startswith("127.") or address == "0.0.0.0", "fakes stay on loopback"
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.bind((address, port))
        self._register(server, ((address, port), answer))
        return server.getsockname()[1]

    def _ready(self, server, data):
        where, answer = data[:2]
        broadcast_only = len(data) > 2
        try:
            request, ancillary, _, sender = server.recvmsg(4096, socket.CMSG_SPACE(12))
        except OSError:
            return
        with self._lock:
            self._counts[where] = self._counts.get(where, 0) + 1
        if broadcast_only:
            # in_pktinfo: the interface, the local address, then the address the datagram was
            # sent to.
            destination = next((socket.inet_ntoa(payload[8:12]) for level, kind, payload in ancillary
                                if level == socket.IPPROTO_IP and kind == IP_PKTINFO), None)
            if destination != LOOPBACK_BROADCAST:
                with self._lock:
                    key = ("unicast", where[1])
                    self._counts[key] = self._counts.get(key, 0) + 1
                return
        reply = answer(request)
        # Replies go back only to loopback senders: the window asks from 127.0.0.1.
        if reply is not None and sender[0].startswith("127."):
            server.sendto(reply, sender)
