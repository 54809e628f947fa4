#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/GameSpyReply.h"
#include "query/ServerInfo.h"
#include "query/SplitReply.h"
#include "scanner/GameCatalogue.h"

namespace qv {

// The exchange with one server in its game's protocol, for its status or for its players: what
// to send, and what each datagram from the server means for it. A challenge is honoured once: the
// request is repeated with it, and a second challenge counts as garbage. A reply of another kind
// than the one asked for (an info reply to a players ask, or the other way round) is garbage too.
// The pacing, the time-outs and the retry belong to QueryRun.
class ServerQuery {
public:
    explicit ServerQuery(QueryProtocol protocol, QueryKind kind = QueryKind::Info)
        : protocol_(protocol), kind_(kind), gameSpy_(kind) {}

    QueryKind Kind() const { return kind_; }
    // The request to send now: the first ask, or the ask with the challenge once one was given.
    QByteArray Request() const;
    // Reads one datagram from the server. Answer: Info() holds the reply. Challenge: send
    // Request() again.
    ReplyVerdict Take(const QByteArray& datagram);
    // What the server said. After a players ask only playerList is filled.
    const ServerInfo& Info() const { return info_; }
    // The players an answered players ask listed; empty before that.
    const std::vector<PlayerInfo>& Players() const;

private:
    ReplyVerdict TakeSource(const QByteArray& datagram);

    QueryProtocol protocol_;
    QueryKind kind_;
    std::optional<std::uint32_t> challenge_;
    SplitReply split_;
    GameSpyReply gameSpy_;
    ServerInfo info_;
};

}  // namespace qv
