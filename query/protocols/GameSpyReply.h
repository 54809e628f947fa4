#pragma once

#include <QByteArray>
#include <QHash>
#include <set>

#include "query/ServerInfo.h"

namespace qv {

// GameSpy's status query, which Battlefield 1942, Unreal Tournament and Medal of Honor answer on
// their query port. The request is the text \status\; the reply is key\value text (\hostname\My
// server\mapname\Berlin\...) spread over one or more packets. Each packet ends with \queryid\ID.N,
// N counting the packets from 1, and the last one carries \final\ as well, before or after its
// query id; some servers leave \final\ out altogether. Packets may come in any order. The
// players come as keys numbered from 0, not always in a row (\player_0\Ann\score_0\12\ping_0\40
// ...; Battlefield 1942 says playername_N, Unreal Tournament frags_N), in the status reply and
// in the reply to \players\, which holds nothing else.

QByteArray GameSpyStatusRequest();
QByteArray GameSpyPlayersRequest();

class GameSpyReply {
public:
    // More packets than this are no status reply of a game server.
    static constexpr int MaxPackets = 16;

    explicit GameSpyReply(QueryKind kind = QueryKind::Info) : kind_(kind) {}

    // Takes one packet. Gives Answer when it completed a reply (read it with Info()): to a status
    // ask, one that holds a name and both player counts; to a players ask, one that lists its
    // players, in Info().playerList. Fragment while packets are missing, Truncated for a packet
    // cut inside a key\value pair, Garbage for anything else: no leading backslash, a bad packet
    // number, or a complete reply without the fields.
    ReplyVerdict Add(const QByteArray& datagram);
    const ServerInfo& Info() const { return info_; }
    // True while no \final\ has come but the packets so far, unbroken from the first, read as a
    // reply (then in Info()): a server that leaves \final\ out has said all it will.
    bool HasAnswerSoFar() const { return soFar_; }

private:
    ReplyVerdict Complete();
    // Reads the fields gathered into info_; false when they make no reply of the kind asked.
    bool Read();

    QueryKind kind_;
    QByteArray queryId_;
    bool haveQueryId_ = false;
    std::set<int> numbers_;
    int finalNumber_ = 0;
    QHash<QByteArray, QByteArray> fields_;
    ServerInfo info_;
    bool soFar_ = false;
};

}  // namespace qv
