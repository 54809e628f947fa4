#!/usr/bin/env python3
"""Writes the seed replies of the reply targets: real reply layouts of the Source engine's A2S_INFO
and A2S_PLAYER, of GameSpy's \\status\\ and \\players\\, of the Quake III engine's getstatus and of
Unreal Engine 2's own query, each seed a run of datagrams framed as a little-endian 16-bit length
and the bytes. Run it from anywhere; it writes into seeds/."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(*datagrams):
    return b"".join(struct.pack("<H", len(d)) + d for d in datagrams)


def source_info(name=b"Dust Bowl #1", map_=b"de_dust2", players=7, max_=16, bots=2):
    return (b"\xff\xff\xff\xffI\x11" + name + b"\0" + map_ + b"\0cstrike\0Counter-Strike: Source\0"
            + struct.pack("<H", 240) + bytes([players, max_, bots]) + b"dl\x00\x011.0.0.71\0"
            + b"\x80" + struct.pack("<H", 27015))


def older_info(mod=False):
    out = (b"\xff\xff\xff\xffm127.0.0.1:27015\0Old timer\0crossfire\0valve\0Half-Life\0"
           + bytes([5, 12, 47]) + b"dl\x00" + bytes([1 if mod else 0]))
    if mod:
        out += b"http://mod/\0http://mod/get\0\0" + struct.pack("<ll", 1, 184000000) + b"\x00\x01"
    return out + b"\x01\x03"


def players(roster=((b"Ann", 12, 61.5), (b"Bob", -3, 5.0), (b"Cy", 40, 3600.25)), count=None):
    out = b"\xff\xff\xff\xffD" + bytes([len(roster) if count is None else count])
    for index, (name, score, seconds) in enumerate(roster):
        out += bytes([index]) + name + b"\0" + struct.pack("<lf", score, seconds)
    return out


def challenge(value):
    return b"\xff\xff\xff\xffA" + struct.pack("<L", value)


def split(whole, parts, layout, ident=0x1234):
    step = (len(whole) + parts - 1) // parts
    out = []
    for n in range(parts):
        head = b"\xfe\xff\xff\xff" + struct.pack("<L", ident)
        if layout == "older":
            head += bytes([(n << 4) | parts])
        else:
            head += bytes([parts, n]) + (struct.pack("<H", 1248) if layout == "source" else b"")
        out.append(head + whole[n * step:(n + 1) * step])
    return out


def gamespy_players(parts=1, count=3):
    pairs = []
    for p in range(count):
        pairs += [(b"player_%d" % p, b"Player%d" % p), (b"score_%d" % p, b"%d" % (p - 1)),
                  (b"ping_%d" % p, b"40"), (b"team_%d" % p, b"Axis")]
    return numbered(pairs, parts)


def numbered(pairs, parts):
    out = [b""] * parts
    for i, (k, v) in enumerate(pairs):
        out[i * parts // len(pairs)] += b"\\" + k + b"\\" + v
    for n in range(parts):
        if n == parts - 1:
            out[n] += b"\\final\\"
        out[n] += b"\\queryid\\37.%d" % (n + 1)
    return out


def gamespy(parts=1, players=3):
    pairs = [(b"gamename", b"bfield1942"), (b"gamever", b"v1.612"), (b"hostname", b"Wake Island"),
             (b"hostport", b"14567"), (b"mapname", b"Wake Island"), (b"gametype", b"conquest"),
             (b"numplayers", b"%d" % players), (b"maxplayers", b"64"), (b"password", b"0")]
    for p in range(players):
        pairs += [(b"playername_%d" % p, b"Soldier%d" % p), (b"score_%d" % p, b"%d" % (3 * p))]
    return numbered(pairs, parts)


def steam_game_info(folder=b"valheim", app_id=892970, port=2456):
    """A Steam game's A2S_INFO: app id 0 in the short field, its own in the extra data's game id,
    after the game port, the Steam id and keywords."""
    return (b"\xff\xff\xff\xffI\x11Vikings\0Meadows\0" + folder + b"\0Valheim\0"
            + b"\x00\x00\x03\x0a\x00dw\x00\x000.217.46\0" + bytes([0x80 | 0x10 | 0x20 | 0x01])
            + struct.pack("<H", port) + b"\x11" * 8 + b"g=1\0" + struct.pack("<Q", app_id))


def quake_status(settings=b"\\sv_hostname\\^1Red ^7Arena\\mapname\\q3dm17\\gamename\\baseq3"
                 b"\\version\\Q3 1.32c\\sv_maxclients\\16\\sv_privateClients\\2\\g_needpass\\0",
                 lines=(b'12 46 "^w*ES*^3Bro^7chillin"', b'-2 0 "Sarge"')):
    return b"\xff\xff\xff\xffstatusResponse\n" + settings + b"\n" + b"".join(l + b"\n" for l in lines)


def unreal_string(text, wide=False):
    """Unreal Engine 2's string: a compact-index length with the final zero counted, in bytes, or
    below zero in UTF-16 units."""
    if wide:
        units = len(text) + 1
        return bytes([0x80 | units]) + text.encode("utf-16-le") + b"\0\0"
    length = len(text) + 1
    head = bytes([length]) if length < 64 else bytes([0x40 | (length & 0x3F), length >> 6])
    return head + text + b"\0"


def unreal_info(name=b"\x1b\xf8\xf8@Old Dudes", game_type=b"xDeathMatch", players=7, max_=30):
    return (b"\x80\x00\x00\x00\x00" + struct.pack("<l", 0) + unreal_string(b"")
            + struct.pack("<ll", 7777, 7778) + unreal_string(name) + unreal_string(b"DM-Rankin")
            + unreal_string(game_type) + struct.pack("<llll", players, max_, 0, 0)
            + unreal_string(b""))


def unreal_players(*names):
    out = b"\x80\x00\x00\x00\x02"
    for index, (name, wide) in enumerate(names):
        out += struct.pack("<l", index) + unreal_string(name, wide) + struct.pack("<lll", 40, 3,
                                                                                  0x20000000)
    return out


SEEDS = {
    "fuzz_source_reply": {
        "info": frame(source_info()),
        "older-engine": frame(older_info()),
        "older-engine-mod": frame(older_info(mod=True)),
        "challenge-then-info": frame(challenge(0xA1B2C3D4), source_info()),
        "split-older-layout": frame(*split(source_info(), 3, "older")),
        "split-source-layout-reversed": frame(*reversed(split(source_info(), 3, "source"))),
        "split-without-size": frame(*split(older_info(), 2, "nosize")),
        "split-compressed": frame(*split(source_info(), 2, "source", 0x80000001)),
        "players": frame(players()),
        "challenge-then-players": frame(challenge(0x0BADF00D), players()),
        "players-split-source-layout": frame(*split(players(), 2, "source")),
        "players-split-older-layout-reversed": frame(*reversed(split(players(), 3, "older"))),
        # A count above the entries, and times no clock gives: NaN, negative, infinite.
        "players-odd-times": frame(players(((b"\x1b[2J", -1, float("nan")), (b"", 0, -1.0),
                                            (b"x" * 200, 1, float("inf"))), count=9)),
        "info-then-players": frame(source_info(), challenge(7), players()),
        "steam-game-id": frame(steam_game_info()),
    },
    "fuzz_gamespy_reply": {
        "one-packet": frame(*gamespy()),
        "three-packets-final-first": frame(*reversed(gamespy(3))),
        "no-query-id": frame(b"\\hostname\\Berlin\\mapname\\Berlin\\numplayers\\0"
                             b"\\maxplayers\\32\\final\\"),
        "two-replies": frame(gamespy(2)[0], *gamespy(2, players=5)),
        "players-query": frame(*gamespy_players()),
        "players-query-two-packets-reversed": frame(*reversed(gamespy_players(2, 5))),
        "status-then-players": frame(*gamespy(), *gamespy_players()),
        "without-final": frame(b"\\gamename\\ut\\hostname\\Deck\\numplayers\\1\\maxplayers\\16"
                               b"\\player_0\\Tick\\frags_0\\9\\queryid\\23.1"),
        "bare-final": frame(b"\\gamename\\mohaa\\hostname\\Omaha\\numplayers\\0\\maxplayers\\24"
                            b"\\queryid\\8.1", b"\\final\\\\queryid\\8.2"),
    },
    "fuzz_quake_reply": {
        "status": frame(quake_status()),
        "call-of-duty": frame(quake_status(
            b"\\sv_hostname\\\x01\x01ne^5X^7us\\gamename\\main\\shortversion\\1.1\\pswrd\\1"
            b"\\sv_maxclients\\64", (b'44 168 "^^00East^^22|^^00wood"',))),
        "teams-and-latin-one": frame(quake_status(
            b"\\sv_hostname\\Mixed\\gamename\\JA+ Mod\\version\\JAmp: v1.0.1.0",
            (b'5 40 1 "Team First"', b'7 33 "Team After" 2', b'1 31 "\xdflack"', b'0 0 ""',
             b""))),
        "nobody-on": frame(quake_status(lines=())),
    },
    "fuzz_unreal_reply": {
        "info": frame(unreal_info()),
        "long-name": frame(unreal_info(b"K" * 70, b"KFGameType", 33, 6)),
        "players-in-two-packets": frame(unreal_players((b"Jakob", False), (b"\x1b\xff\x00\x00Red", False)),
                                        unreal_players(("Zo\u00eb", True))),
        "info-then-players": frame(unreal_info(), unreal_players((b"", False))),
    },
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
