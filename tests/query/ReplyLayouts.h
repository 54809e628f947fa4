#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

// Replies laid out as real servers send them, for the fake servers and the parser tables.
namespace qv::test {

struct Fields {
    QByteArray name;
    QByteArray map;
    int players = 0;
    int maxPlayers = 0;
    int bots = 0;
    // Whether joining takes a password, and whether Valve's anti-cheat guards the server (the
    // Source layouts only: GameSpy does not say).
    bool password = false;
    bool vac = true;
    QByteArray folder = "cstrike";  // the game folder, which names the game
    std::uint16_t appId = 240;      // the Source layout's short app id
};

// One player of a player list, as the server reports them.
struct Player {
    QByteArray name;
    std::int32_t score = 0;
    float seconds = 0;  // the Source layouts only
};

inline void PutLong(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PutString(QByteArray& out, const QByteArray& text) {
    out += text;
    out += '\0';
}

// A2S_INFO's reply, type 'I', as a Source server sends it, version and extra data included.
inline QByteArray SourceInfo(const Fields& f) {
    QByteArray out("\xFF\xFF\xFF\xFFI", 5);
    out += static_cast<char>(17);  // protocol
    PutString(out, f.name);
    PutString(out, f.map);
    PutString(out, f.folder);
    PutString(out, "Counter-Strike: Source");
    out += static_cast<char>(f.appId & 0xFF);
    out += static_cast<char>(f.appId >> 8);
    out += static_cast<char>(f.players);
    out += static_cast<char>(f.maxPlayers);
    out += static_cast<char>(f.bots);
    out += "dl";  // dedicated, Linux
    out += static_cast<char>(f.password ? 1 : 0);
    out += static_cast<char>(f.vac ? 1 : 0);
    PutString(out, "1.0.0.71");
    out += static_cast<char>(0x80);  // extra data: the game port follows
    out += QByteArray("\x87\x69", 2);
    return out;
}

// The older engine's reply, type 'm'; `mod` adds a mod's fields before VAC and bots.
inline QByteArray OlderInfo(const Fields& f, bool mod = false) {
    QByteArray out("\xFF\xFF\xFF\xFFm", 5);
    PutString(out, "127.0.0.1:27015");
    PutString(out, f.name);
    PutString(out, f.map);
    PutString(out, "valve");
    PutString(out, "Half-Life");
    out += static_cast<char>(f.players);
    out += static_cast<char>(f.maxPlayers);
    out += static_cast<char>(47);  // protocol
    out += "dl";
    out += static_cast<char>(f.password ? 1 : 0);
    out += static_cast<char>(mod ? 1 : 0);
    if (mod) {
        PutString(out, "http://mod.example/");
        PutString(out, "http://mod.example/get");
        out += '\0';
        PutLong(out, 1);
        PutLong(out, 184000000);
        out += static_cast<char>(0);
        out += static_cast<char>(1);
    }
    out += static_cast<char>(f.vac ? 1 : 0);
    out += static_cast<char>(f.bots);
    return out;
}

// A2S_PLAYER's reply, type 'D', the same in both engines. Servers number the entries, or send 0
// for every one; this one numbers them.
inline QByteArray SourcePlayers(const std::vector<Player>& players) {
    QByteArray out("\xFF\xFF\xFF\xFF\x44", 5);
    out += static_cast<char>(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        out += static_cast<char>(i);
        PutString(out, players[i].name);
        PutLong(out, static_cast<std::uint32_t>(players[i].score));
        PutLong(out, std::bit_cast<std::uint32_t>(players[i].seconds));
    }
    return out;
}

// A player list with no players: what some servers send after their info reply.
inline QByteArray EmptyPlayerList() {
    return SourcePlayers({});
}

// What some older servers and proxies send for one ask: the older engine's reply without its bots
// byte, an empty player list, then the newer reply.
inline std::vector<QByteArray> SeveralKinds(const Fields& f) {
    return {OlderInfo(f).chopped(1), EmptyPlayerList(), SourceInfo(f)};
}

inline QByteArray Challenge(std::uint32_t value) {
    QByteArray out("\xFF\xFF\xFF\xFF\x41", 5);
    PutLong(out, value);
    return out;
}

enum class SplitLayout { OlderEngine, Source, SourceWithoutSize };

// `whole` cut into `parts` packets of the given layout, in order.
inline std::vector<QByteArray> Split(const QByteArray& whole, int parts, SplitLayout layout,
                                     std::uint32_t id = 0x1234) {
    std::vector<QByteArray> out;
    const qsizetype step = (whole.size() + parts - 1) / parts;
    for (int n = 0; n < parts; ++n) {
        QByteArray packet("\xFE\xFF\xFF\xFF", 4);
        PutLong(packet, id);
        if (layout == SplitLayout::OlderEngine) {
            packet += static_cast<char>((n << 4) | parts);
        } else {
            packet += static_cast<char>(parts);
            packet += static_cast<char>(n);
            if (layout == SplitLayout::Source) packet += QByteArray("\xE0\x04", 2);  // 1248
        }
        packet += whole.mid(n * step, step);
        out.push_back(packet);
    }
    return out;
}

// GameSpy's key\value pairs spread over `parts` packets, numbered from 1 with the query id, the
// last one with \final\, as Battlefield 1942 sends them.
inline std::vector<QByteArray> GameSpyPackets(const QList<std::pair<QByteArray, QByteArray>>& pairs,
                                              int parts, const QByteArray& queryId) {
    std::vector<QByteArray> out(static_cast<std::size_t>(parts));
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        out[static_cast<std::size_t>(i * parts / pairs.size())] +=
            "\\" + pairs[i].first + "\\" + pairs[i].second;
    }
    for (int n = 0; n < parts; ++n) {
        QByteArray& packet = out[static_cast<std::size_t>(n)];
        if (n == parts - 1) packet += "\\final\\";
        packet += "\\queryid\\" + queryId + "." + QByteArray::number(n + 1);
    }
    return out;
}

// A GameSpy status reply over `parts` packets, as Battlefield 1942 sends it, its players
// Soldier0, Soldier1... with scores 0, 3, 6...
inline std::vector<QByteArray> GameSpyStatus(const Fields& f, int parts = 1,
                                             const QByteArray& queryId = "37") {
    QList<std::pair<QByteArray, QByteArray>> pairs{
        {"gamename", "bfield1942"},
        {"gamever", "v1.612"},
        {"location", "0"},
        {"hostname", f.name},
        {"hostport", "14567"},
        {"mapname", f.map},
        {"gametype", "conquest"},
        {"numplayers", QByteArray::number(f.players)},
        {"maxplayers", QByteArray::number(f.maxPlayers)},
        {"gamemode", "openplaying"},
        {"password", f.password ? "1" : "0"},
        {"roundtime", "1200"},
    };
    for (int p = 0; p < f.players; ++p) {
        pairs.append({"playername_" + QByteArray::number(p), "Soldier" + QByteArray::number(p)});
        pairs.append({"score_" + QByteArray::number(p), QByteArray::number(p * 3)});
    }
    return GameSpyPackets(pairs, parts, queryId);
}

// GameSpy's reply to \players\ over `parts` packets: each player's name, score, ping and team.
inline std::vector<QByteArray> GameSpyPlayers(const std::vector<Player>& players, int parts = 1,
                                              const QByteArray& queryId = "38") {
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (std::size_t p = 0; p < players.size(); ++p) {
        const QByteArray n = QByteArray::number(static_cast<qulonglong>(p));
        pairs.append({"player_" + n, players[p].name});
        pairs.append({"score_" + n, QByteArray::number(players[p].score)});
        pairs.append({"ping_" + n, "40"});
        pairs.append({"team_" + n, p % 2 == 0 ? "Axis" : "Allies"});
    }
    return GameSpyPackets(pairs, parts, queryId);
}

// RakNet's unconnected pong around Bedrock's `;` text, as a server sends it: the id, the time
// echoed, the server's id, the magic and the text's length before it.
inline QByteArray BedrockPong(const QByteArray& text) {
    QByteArray out("\x1C\x00\x00\x01\x8D\x2B\x1C\x3E\x00\xB7\xEE\x4F\x10\x9D\x6C\x21\x31", 17);
    out += QByteArray("\x00\xFF\xFF\x00\xFE\xFE\xFE\xFE\xFD\xFD\xFD\xFD\x12\x34\x56\x78", 16);
    out += static_cast<char>((text.size() >> 8) & 0xFF);
    out += static_cast<char>(text.size() & 0xFF);
    return out + text;
}

// A VarInt of Minecraft's Java protocol: seven bits a byte, the low group first.
inline QByteArray VarInt(std::uint32_t value) {
    QByteArray out;
    do {
        char byte = static_cast<char>(value & 0x7F);
        value >>= 7;
        if (value != 0) byte = static_cast<char>(byte | 0x80);
        out += byte;
    } while (value != 0);
    return out;
}

// A Java server's status reply around `json`: the frame's length, packet id 0, the JSON's length.
inline QByteArray JavaStatusFrame(const QByteArray& json) {
    const QByteArray packet = VarInt(0) + VarInt(static_cast<std::uint32_t>(json.size())) + json;
    return VarInt(static_cast<std::uint32_t>(packet.size())) + packet;
}

// The kick packet of the game before 1.7 holding `text`: FF, the count of UTF-16 units, UTF-16BE.
inline QByteArray LegacyKick(const QString& text) {
    QByteArray out(1, static_cast<char>(0xFF));
    out += static_cast<char>((text.size() >> 8) & 0xFF);
    out += static_cast<char>(text.size() & 0xFF);
    for (const QChar c : text) {
        out += static_cast<char>(c.unicode() >> 8);
        out += static_cast<char>(c.unicode() & 0xFF);
    }
    return out;
}

// A status reply of the Quake III engine's games: the settings line of `settings` (each
// "\\key\\value" already joined), then one line per player as the server writes it.
inline QByteArray QuakeStatus(const QByteArray& settings, const QList<QByteArray>& players = {}) {
    QByteArray out("\xFF\xFF\xFF\xFFstatusResponse\n", 19);
    out += settings + '\n';
    for (const QByteArray& line : players) out += line + '\n';
    return out;
}

// Unreal Engine 2's string: a compact-index length counting the bytes and the final zero (one
// byte up to 63, two beyond), then the bytes; or, for `wide`, minus the UTF-16LE units.
inline QByteArray UnrealString(const QByteArray& text) {
    const qsizetype length = text.size() + 1;
    QByteArray out;
    if (length < 64) {
        out += static_cast<char>(length);
    } else {
        out += static_cast<char>(0x40 | (length & 0x3F));
        out += static_cast<char>(length >> 6);
    }
    return out + text + '\0';
}

inline QByteArray UnrealWideString(const QString& text) {
    const qsizetype units = text.size() + 1;
    QByteArray out(1, static_cast<char>(0x80 | units));
    for (const QChar c : text) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out + QByteArray(2, '\0');
}

// Unreal Engine 2's info reply: server id, address, ports, name, map, game type and the counts,
// then ping, flags and skill as Unreal Tournament 2004 sends them.
inline QByteArray UnrealInfo(const QByteArray& name, const QByteArray& map,
                             const QByteArray& gameType, int players, int maxPlayers,
                             std::uint32_t gamePort = 7777) {
    QByteArray out("\x80\x00\x00\x00\x00", 5);
    PutLong(out, 0);
    out += UnrealString("");
    PutLong(out, gamePort);
    PutLong(out, gamePort + 1);
    out += UnrealString(name) + UnrealString(map) + UnrealString(gameType);
    PutLong(out, static_cast<std::uint32_t>(players));
    PutLong(out, static_cast<std::uint32_t>(maxPlayers));
    PutLong(out, 0);
    PutLong(out, 0);
    out += UnrealString("");
    return out;
}

// One players packet of Unreal Engine 2: id, name (already laid out as a string), ping, score
// and stats id of each.
inline QByteArray UnrealPlayers(const std::vector<std::pair<QByteArray, std::int32_t>>& players) {
    QByteArray out("\x80\x00\x00\x00\x02", 5);
    std::uint32_t id = 1;
    for (const auto& [name, score] : players) {
        PutLong(out, id++);
        out += name;
        PutLong(out, 40);
        PutLong(out, static_cast<std::uint32_t>(score));
        PutLong(out, 0x20000000);
    }
    return out;
}

}  // namespace qv::test
