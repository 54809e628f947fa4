#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// What the exchanges of the families that read a reply in one go have in common: the kind of
// ask, and what the server said, kept whole after a status ask and only its players after a
// players ask, whichever reply brought them.
class KeptReply : public ServerExchange {
public:
    const ServerInfo& Info() const override { return kept_; }

protected:
    explicit KeptReply(QueryKind kind) : kind_(kind) {}

    QueryKind Kind() const { return kind_; }
    // Reads a datagram that is a whole reply with `read` (a reader that fills a ServerInfo and
    // says what the datagram was), and keeps it when it is an answer.
    template <typename Reader>
    ReplyVerdict KeepAnswer(Reader read, const QByteArray& datagram) {
        ServerInfo info;
        const ReplyVerdict verdict = read(datagram, &info);
        if (verdict == ReplyVerdict::Answer) Keep(std::move(info));
        return verdict;
    }
    void Keep(ServerInfo read) {
        if (kind_ == QueryKind::Players) {
            kept_ = ServerInfo{};
            kept_.playerList = std::move(read.playerList);
        } else {
            kept_ = std::move(read);
        }
    }

private:
    QueryKind kind_;
    ServerInfo kept_;
};

}  // namespace qv
