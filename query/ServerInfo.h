#pragma once

#include <QString>
#include <optional>

#include "scanner/GameCatalogue.h"

namespace qv {

// What a server says about itself in answer to its game's status query, strings already cleaned
// for output. Bots stay unknown for a protocol that does not report them.
struct ServerInfo {
    QString name;
    QString map;
    int players = 0;
    int maxPlayers = 0;
    std::optional<int> bots;
    // Which game the server runs, as its reply names it: the Source engine's game folder
    // ("cstrike", "hl2mp", "valve") and Steam application id (the older engine's reply has none),
    // or GameSpy's gamename ("bfield1942"). Empty where the reply does not say.
    QString folder;
    std::optional<int> appId;
    // The engine of an A2S_INFO answer, which places an unknown mod's folder.
    ReplyEngine engine = ReplyEngine::Source;
};

// What one datagram from an asked server turned out to be.
enum class ReplyVerdict {
    Answer,     // a whole reply, or the packet that completed one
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

// The outcome as the JSON output spells it.
inline QString OutcomeText(QueryOutcome outcome) {
    switch (outcome) {
        case QueryOutcome::Answered:
            return QStringLiteral("answered");
        case QueryOutcome::NoAnswer:
            return QStringLiteral("no answer");
        case QueryOutcome::BadAnswer:
            return QStringLiteral("bad answer");
        case QueryOutcome::NoServer:
            return QStringLiteral("no server there");
    }
    return QString();
}

}  // namespace qv
