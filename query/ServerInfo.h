#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/PlayerInfo.h"

namespace qv {

// What a server is, as the Source engine's replies say it.
enum class ServerType : std::uint8_t {
    Dedicated,
    Listen,  // run by a player's own game, which ends when that player leaves
    Proxy,   // a relay that shows another server's game to spectators (SourceTV, HLTV)
};

enum class ServerOs : std::uint8_t { Linux, Windows, Mac };

// The engine an A2S_INFO answer came from: the first Half-Life engine (the older reply layout, or
// network protocol 48 in the newer one) or Source. Mods name folders of their own, and the engine
// is what says whose mod an unknown folder is.
enum class ReplyEngine : std::uint8_t { HalfLife, Source };

// What a server says about itself in answer to its game's status query, strings already cleaned
// for output. Bots stay unknown for a protocol that does not report them; so do the other
// optional fields, where the protocol or the server leaves them out. Every field has a default,
// so that a list of the first few fields makes a whole one.
struct ServerInfo {
    QString name{};
    QString map{};
    int players = 0;
    int maxPlayers = 0;
    std::optional<int> bots{};
    // Which game the server runs, as its reply names it, in its family's terms: the Source
    // engine's game folder ("cstrike", "hl2mp", "valve") and Steam application id (the older
    // engine's reply has none), GameSpy's and the Quake III family's gamename ("bfield1942",
    // "baseq3"), or Unreal Engine 2's game type ("xDeathMatch"). Empty where the reply does not
    // say. The version text below may name it too.
    QString folder{};
    std::optional<int> appId{};
    // The engine of an A2S_INFO answer, which places an unknown mod's folder.
    ReplyEngine engine = ReplyEngine::Source;
    std::optional<bool> password{};  // whether joining takes a password
    std::optional<bool> vac{};       // whether Valve's anti-cheat guards the server
    QString version{};               // the server's own version text; empty where not reported
    std::optional<ServerType> type{};
    std::optional<ServerOs> os{};
    // The port a player joins on, where the reply names it: Source's extra data, GameSpy's
    // hostport. A game whose query port differs from its game port needs it to join.
    std::optional<std::uint16_t> gamePort{};
    // Who is playing: filled by a players ask, and by a GameSpy status reply that carries the
    // player fields. Unknown (empty optional) otherwise; an empty list is a server nobody is on.
    std::optional<std::vector<PlayerInfo>> playerList{};
    // How long the answer took, in milliseconds, from the send of the request it answers (after
    // a challenge, the repeat) to its first readable datagram: measured here, not said.
    std::optional<int> pingMilliseconds{};
    // The kind of game played where the reply names it apart from the game: Bedrock's game mode
    // ("Survival", "Creative"). Empty where not reported.
    QString mode{};
};

// What a query asks a server for: its status, or who is playing on it.
enum class QueryKind : std::uint8_t { Info, Players };

// What one datagram from an asked server turned out to be.
enum class ReplyVerdict {
    Answer,  // a whole reply, or the packet that completed one
    // A readable reply that more packets may still add to, and that says nothing of how many: the
    // ask ends with it once no more have come for a moment.
    AnswerSoFar,
    Challenge,  // the server wants the query again with the number it gave
    Fragment,   // a well-formed part of a reply in several packets
    Truncated,  // ends before the fields its layout promises
    Garbage,    // not a reply of the protocol asked: wrong header, type or numbering
    Oversized,  // larger than any reply of the protocol
};

// What became of one server's query.
enum class QueryOutcome {
    Answered,   // a whole, well-formed reply arrived
    NoAnswer,   // nothing came back from the address and port asked
    BadAnswer,  // something came back from there, but never a reply that could be read
    NoServer,   // the network said nothing listens there: the port or the host is unreachable
};

// The outcome, the server type and the operating system as the JSON output spells them.
inline QString OutcomeText(QueryOutcome outcome) {
    static const QString words[] = {QStringLiteral("answered"), QStringLiteral("no answer"),
                                    QStringLiteral("bad answer"),
                                    QStringLiteral("no server there")};
    return words[static_cast<std::size_t>(outcome)];
}

inline QString ServerTypeText(ServerType type) {
    static const QString words[] = {QStringLiteral("dedicated"), QStringLiteral("listen"),
                                    QStringLiteral("proxy")};
    return words[static_cast<std::size_t>(type)];
}

inline QString ServerOsText(ServerOs os) {
    static const QString words[] = {QStringLiteral("linux"), QStringLiteral("windows"),
                                    QStringLiteral("mac")};
    return words[static_cast<std::size_t>(os)];
}

}  // namespace qv
