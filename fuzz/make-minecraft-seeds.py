#!/usr/bin/env python3
"""Writes the seeds of fuzz_java_status, fuzz_bedrock_pong and fuzz_lan_announcement: Minecraft's
replies as servers send them. A Java seed is a run of reads of the connection and a Bedrock seed
a run of datagrams, each framed as a little-endian 16-bit length and the bytes; an announcement
seed is the datagram itself. Run it from anywhere; it writes into seeds/."""

import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SECTION = "\u00a7"


def frame(*chunks):
    return b"".join(struct.pack("<H", len(c)) + c for c in chunks)


def varint(value):
    value &= 0xFFFFFFFF
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        out += bytes([byte | (0x80 if value else 0)])
        if not value:
            return out


def status_frame(document):
    data = json.dumps(document).encode()
    packet = varint(0) + varint(len(data)) + data
    return varint(len(packet)) + packet


def pieces(data, size):
    return [data[i:i + size] for i in range(0, len(data), size)]


def legacy_kick(text):
    units = text.encode("utf-16-be")
    return b"\xff" + struct.pack(">H", len(units) // 2) + units


VANILLA = {"description": "A Minecraft Server", "players": {"max": 20, "online": 0},
           "version": {"name": "1.8.9", "protocol": 47}}
PAPER = {"version": {"name": "Paper 1.17.1", "protocol": 756},
         "players": {"max": 20, "online": 2, "sample": [
             {"name": "Ann", "id": "4566e69f-c907-48ee-8d71-d7ba5aa00d20"},
             {"name": SECTION + "6Bob", "id": "00000000-0000-0000-0000-000000000000"}]},
         "description": {"text": "", "extra": [{"text": "My ", "color": "gold"},
                                               {"text": "Server", "extra": [{"text": " Now"}]}]},
         "favicon": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABA"}
LEGACY = SECTION + "1\x0061\x001.5.2\x00" + SECTION + "eClassic\x003\x0020"


def pong(text):
    magic = b"\x00\xff\xff\x00\xfe\xfe\xfe\xfe\xfd\xfd\xfd\xfd\x12\x34\x56\x78"
    return (b"\x1c" + struct.pack(">qq", 1700000000000, -1234567) + magic
            + struct.pack(">H", len(text)) + text)


SEEDS = {
    "fuzz_java_status": {
        "vanilla-string-description": frame(status_frame(VANILLA)),
        "paper-object-description-in-pieces": frame(*pieces(status_frame(PAPER), 9)),
        "no-sample": frame(status_frame({"description": ["Sky", {"text": "Block"}],
                                         "players": {"max": 10, "online": 5}})),
        "kick-then-legacy-status": frame(legacy_kick("Outdated server!"), legacy_kick(LEGACY)),
        "legacy-before-one-four": frame(legacy_kick("A Minecraft Server" + SECTION + "0"
                                                    + SECTION + "20")),
        "status-then-pong": frame(status_frame(VANILLA) + b"\x09\x01" + b"\x00" * 8),
    },
    "fuzz_bedrock_pong": {
        "thirteen-fields": frame(pong(b"MCPE;Dedicated Server;390;1.14.60;0;10;13253860892328930865;"
                                      b"Bedrock level;Survival;1;19132;19133;")),
        "ten-fields-negative-id": frame(pong(b"MCPE;\xc2\xa7lSky;527;1.19.1;3;20;-4936258127416052226;"
                                             b"Lobby;Creative;1")),
        "education-empty-version": frame(pong(b"MCEE;Classroom;390;;1;30;1;World;Survival;1")),
    },
    "fuzz_lan_announcement": {
        "world": b"[MOTD]Steve - New World[/MOTD][AD]38211[/AD]",
        "early-form": b"[MOTD]Alex - Old World[/MOTD][AD]192.168.1.20:51234[/AD]",
    },
}

if __name__ == "__main__":
    for target, seeds in SEEDS.items():
        os.makedirs(os.path.join(HERE, "seeds", target), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(HERE, "seeds", target, name), "wb") as seed:
                seed.write(data)
