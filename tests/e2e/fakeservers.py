"""Game servers' status queries on loopback: UDP sockets that answer A2S_INFO (the Source engine's
query, on the game port), GameSpy's \\status\\ (Battlefield 1942's, on its own query port) or the
Quake III engine's getstatus the way real servers lay out their replies, or that only count what
reaches them. Given a roster of
players, they answer the players asks too: A2S_PLAYER with its challenge (the list split over
several packets if asked), and GameSpy's \\players\\, whose players the status reply carries as
well. One thread serves them all; every datagram received is counted per socket, so a test can
tell whether the window sent anything at all."""

import json
import socket
import struct
import threading

import session

SOURCE_INFO_REQUEST = b"\xff\xff\xff\xffTSource Engine Query\x00"
QUAKE_STATUS_REQUEST = b"\xff\xff\xff\xffgetstatus"
SOURCE_PLAYERS_REQUEST = b"\xff\xff\xff\xffU"
GAMESPY_STATUS_REQUEST = b"\\status\\"
GAMESPY_PLAYERS_REQUEST = b"\\players\\"
# The challenge every fake gives to a players ask that does not carry it yet.
SOURCE_CHALLENGE = 0x5EED1E55
# Battlefield 1942 answers its query here unless its server was started with another port. A
# test binds it on an address of its own in 127.0.0.0/8, where nothing else is.
GAMESPY_QUERY_PORT = 23000
# The game port a Battlefield 1942 server reports in its status reply, where players join it.
GAMESPY_GAME_PORT = 14567
# Loopback's broadcast address: the kernel delivers a datagram sent there to every socket bound to
# every local address, as a LAN's broadcast reaches every host.
LOOPBACK_BROADCAST = "127.255.255.255"
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)


def varint(value):
    """A VarInt of Minecraft's Java protocol: seven bits a byte, the low group first."""
    out = b""
    while True:
        byte, value = value & 0x7F, value >> 7
        out += bytes([byte | (0x80 if value else 0)])
        if not value:
            return out


def string(text):
    return text.encode() + b"\x00"


def source_info(name, players, max_players, password=False, folder="cstrike", app_id=240):
    """A2S_INFO's reply, type 'I', as a Source server sends it: a dedicated Linux server with VAC,
    version 1.0.0.71, of Counter-Strike: Source unless `folder` and `app_id` name another game."""
    return (b"\xff\xff\xff\xffI" + bytes([17]) + string(name) + string("de_dust2")
            + string(folder) + string("Counter-Strike: Source") + struct.pack("<H", app_id)
            + bytes([players, max_players, 0]) + b"dl" + bytes([1 if password else 0, 1])
            + string("1.0.0.71"))


def challenge(value=SOURCE_CHALLENGE):
    return b"\xff\xff\xff\xffA" + struct.pack("<L", value)


def source_players(roster):
    """A2S_PLAYER's reply, type 'D': each (name, score, seconds) of the roster."""
    out = b"\xff\xff\xff\xffD" + bytes([len(roster)])
    for index, (name, score, seconds) in enumerate(roster):
        out += bytes([index]) + string(name) + struct.pack("<lf", score, seconds)
    return out


def split(whole, parts, ident=0x2E2E):
    """A reply cut into `parts` packets of the Source engine's split layout, in order."""
    step = -(-len(whole) // parts)
    return [b"\xfe\xff\xff\xff" + struct.pack("<LBBH", ident, parts, n, 1248)
            + whole[n * step:(n + 1) * step] for n in range(parts)]


def gamespy_packet(pairs):
    body = "".join("\\%s\\%s" % pair for pair in pairs)
    return (body + "\\final\\\\queryid\\37.1").encode()


def gamespy_roster(roster, name_key):
    """GameSpy's player fields, numbered from 0; Battlefield 1942 names them playername_N in its
    status reply, player_N in its reply to \\players\\."""
    pairs = []
    for index, (name, score, _seconds) in enumerate(roster or []):
        pairs += [("%s_%d" % (name_key, index), name), ("score_%d" % index, str(score)),
                  ("ping_%d" % index, "40")]
    return pairs


def gamespy_status(name, players, max_players, roster=None, password=False):
    """A GameSpy status reply in one packet, as Battlefield 1942 sends a short one."""
    pairs = [("gamename", "bfield1942"), ("gamever", "v1.612"), ("hostname", name),
             ("hostport", str(GAMESPY_GAME_PORT)), ("mapname", "Wake Island"), ("gametype", "conquest"),
             ("numplayers", str(players)), ("maxplayers", str(max_players)),
             ("password", "1" if password else "0")]
    return gamespy_packet(pairs + gamespy_roster(roster, "playername"))


def gamespy_players(roster):
    """GameSpy's reply to \\players\\, in one packet."""
    return gamespy_packet(gamespy_roster(roster, "player"))


class LiveState:
    """What a changing server says: its players, and whether it answers at all."""

    def __init__(self, players):
        self.players = players
        self.answering = True
        # When the test last changed it, for timing how soon the window shows the change.
        self.changed_at = None


class QueryServers(session.LoopbackSockets):
    def __init__(self):
        super().__init__()
        self._lock = threading.Lock()
        self._counts = {}

    def source(self, address, port, name, players, max_players, roster=None, split_players=1,
               password=False, folder="cstrike", app_id=240):
        """A Source server. With a roster, a list of (name, score, seconds), it answers A2S_PLAYER
        too: a challenge to the first ask, then the list in `split_players` packets."""
        info = source_info(name, players, max_players, password, folder, app_id)
        listed = split(source_players(roster or []), split_players) if split_players > 1 \
            else [source_players(roster or [])]
        challenged = SOURCE_PLAYERS_REQUEST + struct.pack("<L", SOURCE_CHALLENGE)

        def answer(request):
            if request.startswith(SOURCE_INFO_REQUEST):
                return [info]
            if roster is not None and request.startswith(SOURCE_PLAYERS_REQUEST):
                return listed if request == challenged else [challenge()]
            return None
        self._add(address, port, answer)

    def changing_source(self, address, port, name, players, max_players):
        """A Source server whose answer the test changes while it runs: returns its state, whose
        `players` it reports and which answers nothing while `answering` is false."""
        state = LiveState(players)

        def answer(request):
            if state.answering and request.startswith(SOURCE_INFO_REQUEST):
                return [source_info(name, state.players, max_players)]
            return None
        self._add(address, port, answer)
        return state

    def gamespy(self, address, port, name, players, max_players, roster=None, password=False):
        """A Battlefield 1942 server; with a roster, its status reply carries the players, and it
        answers \\players\\ too."""
        def answer(request):
            if request == GAMESPY_STATUS_REQUEST:
                return [gamespy_status(name, players, max_players, roster, password)]
            if roster is not None and request == GAMESPY_PLAYERS_REQUEST:
                return [gamespy_players(roster)]
            return None
        self._add(address, port, answer)

    def quake(self, address, port, name, max_players, roster):
        """A Quake III Arena server: getstatus's reply, its settings line and a line for each
        (name, score, seconds) of the roster, the name in colours as players pick them."""
        settings = "\\sv_hostname\\^1%s\\mapname\\q3dm17\\gamename\\baseq3\\sv_maxclients\\%d" % (
            name, max_players)
        lines = "".join('%d 40 "^4%s"\n' % (score, player) for player, score, _ in roster)
        reply = b"\xff\xff\xff\xffstatusResponse\n" + (settings + "\n" + lines).encode()
        self._add(address, port, lambda request: [reply] if request == QUAKE_STATUS_REQUEST
                  else None)

    def minecraft(self, address, port, motd, max_players, names):
        """A Minecraft: Java Edition server over TCP: each connection's status ask (a handshake
        and a status request, ending in 01 00) answered with its status JSON, the names as its
        sample of players, and closed."""
        assert address.startswith("127."), "fakes stay on loopback"
        status = json.dumps({"version": {"name": "1.20.4", "protocol": 765},
                             "players": {"max": max_players, "online": len(names),
                                         "sample": [{"name": n, "id": "0"} for n in names]},
                             "description": {"text": motd}}).encode()
        packet = varint(0) + varint(len(status)) + status
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((address, port))
        listener.listen(16)
        self._register(listener, ((address, port), varint(len(packet)) + packet, "tcp"))

    def silent(self, address, port):
        """Counts what arrives and never answers; returns the port (a free one for 0). Address
        "0.0.0.0" takes the port on every local address, so that one socket sees a sweep of a
        whole loopback range."""
        return self._add(address, port, lambda request: None)

    def source_on_broadcast(self, name, players, max_players, port=0):
        """A Source server on every local address (on `port`, or a free one; returned) that
        answers only what reached it by broadcast: a row it fills can have come from the broadcast
        alone, never from the asks one by one that follow it, which it counts (unicasts()) and
        leaves unanswered."""
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        server.bind(("0.0.0.0", port))
        port = server.getsockname()[1]
        self._register(server, (("0.0.0.0", port), lambda request: [source_info(
            name, players, max_players)] if request.startswith(SOURCE_INFO_REQUEST) else None,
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

    def _answer_connection(self, listener, where, reply):
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        with self._lock:
            self._counts[where] = self._counts.get(where, 0) + 1
        with connection:
            connection.settimeout(2)
            asked = b""
            try:
                while not asked.endswith(b"\x01\x00"):
                    more = connection.recv(512)
                    if not more:
                        return
                    asked += more
                connection.sendall(reply)
            except OSError:
                pass

    def _add(self, address, port, answer):
        assert address.startswith("127.") or address == "0.0.0.0", "fakes stay on loopback"
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.bind((address, port))
        self._register(server, ((address, port), answer))
        return server.getsockname()[1]

    def _ready(self, server, data):
        where, answer = data[:2]
        if len(data) > 2 and data[2] == "tcp":
            self._answer_connection(server, where, answer)
            return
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
        replies = answer(request)
        # Replies go back only to loopback senders: the window asks from 127.0.0.1.
        if replies and sender[0].startswith("127."):
            for reply in replies:
                server.sendto(reply, sender)
