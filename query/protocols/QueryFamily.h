#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "query/PortRange.h"
#include "query/ServerInfo.h"

namespace qv {

// How a family's servers are asked: one datagram at a time, or over a connection of their own
// that carries the request and the whole reply.
enum class FamilyTransport : std::uint8_t { Datagram, Stream };

// How a family's servers make themselves known on a LAN when nobody asks: they send announcements
// to a multicast group, and a listener hears each one within a period. An announcement names the
// port its sender is asked on, at the address it came from.
struct LanAnnouncements {
    std::uint32_t group = 0;
    std::uint16_t port = 0;
    // How long a search listens: one period of the announcements and a margin.
    int listenMilliseconds = 0;
    // The port an announcement names; empty for a datagram that is no announcement.
    std::optional<std::uint16_t> (*portNamed)(const QByteArray& announcement) = nullptr;
};

// What sets one family of game protocols apart besides how its exchange reads replies.
struct FamilyTraits {
    // The family's name as the command's game list and its JSON show it.
    QString name;
    // What its answers name their game by, in words ("folder", "gamename"), for a server whose
    // game the catalogue does not know: it is listed as "Source game (folder xyz)".
    QString namedBy;
    // The ports the games' own LAN lists ask by broadcast, beside each game's own query port: a
    // server box often runs several servers of one family on consecutive ports.
    std::vector<PortRange> lanPorts{};
    // How far a game's query port lies from the port it accepts players on, where the catalogue
    // says nothing of the game's own.
    int queryPortOffset = 0;
    // The link a player joins a server of the family's games with, "%1" standing for
    // "address:port"; empty where there is no standard one.
    QString joinUrl{};
    // Whether its servers answer datagrams or only over a connection: a stream family is never
    // asked with a datagram, nor by broadcast.
    FamilyTransport transport = FamilyTransport::Datagram;
    // Where its servers announce themselves, for a family whose LAN search listens.
    std::optional<LanAnnouncements> announcements{};
};

// One server's exchange in its family's protocol, for its status or for who is playing: what to
// send now, and what each datagram from the server means for it. A challenge is honoured once,
// and a reply of another kind than the one asked for is no answer. The pace, the time-outs and
// the retries belong to the run; an exchange only writes requests and reads replies.
class ServerExchange {
public:
    virtual ~ServerExchange() = default;

    // The request to send now: the first ask, or the ask with the challenge once one was given.
    virtual QByteArray Request() const = 0;
    // Reads one datagram from the server, or for a stream family the next bytes read from the
    // connection. Answer: Info() holds the reply. Challenge: send Request() again. Fragment: a
    // part of a reply, more to come. Anything else says why the bytes were no part of a reply.
    virtual ReplyVerdict Take(const QByteArray& datagram) = 0;
    // What the server said. After a players ask only playerList is filled.
    virtual const ServerInfo& Info() const = 0;

    // The place the exchange asks, told before its first Request(), for a protocol whose request
    // names the server it is sent to (Minecraft's handshake).
    virtual void AskingAt(std::uint32_t /*address*/, std::uint16_t /*port*/) {}
    // For a stream family: the connection ended, once open, before a whole reply came (the server
    // closed it, or the time ran out). Challenge when the ask is to be made again with Request()
    // on a new connection, else why what came is no reply.
    virtual ReplyVerdict StreamEnded() { return ReplyVerdict::Truncated; }
    // True once what came reads as a reply although the packet that ends it never came (a
    // GameSpy reply without \final\): at its time-out the ask ends answered with Info() rather
    // than asking again, since a server that leaves its end out leaves it out every time.
    virtual bool HasAnswerSoFar() const { return false; }
    // For an exchange whose answer only names the port of the same host to ask the family's query
    // on (a game's LAN beacon): that port, once it has answered.
    virtual std::optional<std::uint16_t> PortToAsk() const { return std::nullopt; }
};

// A family of game protocols: the servers of every game of a family are asked, read and found on
// a LAN the same way, and the game catalogue says which family each game belongs to. The run, its
// pace, the neighbour table's share and the broadcasts are the same for every family; what
// differs is the exchange and the traits, one implementation per family in this folder.
class QueryFamily {
public:
    explicit QueryFamily(FamilyTraits traits) : traits_(std::move(traits)) {}
    virtual ~QueryFamily() = default;
    QueryFamily(const QueryFamily&) = delete;
    QueryFamily& operator=(const QueryFamily&) = delete;

    // A fresh exchange with one server, for its status or for who is playing on it.
    virtual std::unique_ptr<ServerExchange> Exchange(QueryKind kind) const = 0;

    const QString& Name() const { return traits_.name; }
    // What an answer names its game by, in words: "folder xyz". Empty when it names nothing.
    QString WhatItNames(const ServerInfo& info) const {
        return info.folder.isEmpty() ? QString() : traits_.namedBy + QLatin1Char(' ') + info.folder;
    }
    const std::vector<PortRange>& LanPorts() const { return traits_.lanPorts; }
    std::uint16_t QueryPortOf(std::uint16_t gamePort) const {
        return static_cast<std::uint16_t>(gamePort + traits_.queryPortOffset);
    }
    int QueryPortOffset() const { return traits_.queryPortOffset; }
    const QString& JoinUrl() const { return traits_.joinUrl; }
    FamilyTransport Transport() const { return traits_.transport; }
    const std::optional<LanAnnouncements>& Announcements() const { return traits_.announcements; }

private:
    FamilyTraits traits_;
};

// The family whose exchange is an `ExchangeType`, made with the kind asked: a family is its traits
// and its exchange, and nothing else needs writing for it.
template <typename ExchangeType>
class FamilyOf final : public QueryFamily {
public:
    using QueryFamily::QueryFamily;

    std::unique_ptr<ServerExchange> Exchange(QueryKind kind) const override {
        return std::make_unique<ExchangeType>(kind);
    }
};

}  // namespace qv
