#include "query/protocols/GameSpyFamily.h"

#include "query/protocols/GameSpyReply.h"

namespace qv {
namespace {

class GameSpyExchange : public ServerExchange {
public:
    explicit GameSpyExchange(QueryKind kind) : kind_(kind), reply_(kind) {}

    QByteArray Request() const override {
        return kind_ == QueryKind::Players ? GameSpyPlayersRequest() : GameSpyStatusRequest();
    }

    ReplyVerdict Take(const QByteArray& datagram) override { return reply_.Add(datagram); }

    const ServerInfo& Info() const override { return reply_.Info(); }

private:
    QueryKind kind_;
    GameSpyReply reply_;
};

class GameSpyFamily : public QueryFamily {
public:
    QString Name() const override { return QStringLiteral("GameSpy"); }

    std::unique_ptr<ServerExchange> Exchange(QueryKind kind) const override {
        return std::make_unique<GameSpyExchange>(kind);
    }

    QString WhatItNames(const ServerInfo& info) const override {
        return info.folder.isEmpty() ? QString() : QStringLiteral("gamename ") + info.folder;
    }
};

}  // namespace

const QueryFamily& GameSpy() {
    static const GameSpyFamily family;
    return family;
}

}  // namespace qv
