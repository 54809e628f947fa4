#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "query/GameSpyReply.h"
#include "query/ServerInfo.h"
#include "query/SplitReply.h"
#include "scanner/GameCatalogue.h"

namespace qv {

// The exchange with one server in its game's protocol: what to send, and what each datagram from
// the server means for it. A challenge is honoured once: the request is repeated with it, and a
// second challenge counts as garbage. The pacing, the time-outs and the retry belong to QueryRun.
class ServerQuery {
public:
    explicit ServerQuery(QueryProtocol protocol) : protocol_(protocol) {}

    // The request to send now: the first ask, or the ask with the challenge once one was given.
    QByteArray Request() const;
    // Reads one datagram from the server. Answer: Info() holds the reply. Challenge: send
    // Request() again.
    ReplyVerdict Take(const QByteArray& datagram);
    const ServerInfo& Info() const { return info_; }

private:
    ReplyVerdict TakeSource(const QByteArray& datagram);

    QueryProtocol protocol_;
    std::optional<std::uint32_t> challenge_;
    SplitReply split_;
    GameSpyReply gameSpy_;
    ServerInfo info_;
};

}  // namespace qv
