#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>

#include "query/PortRange.h"
#include "query/ServerInfo.h"

namespace qv {

class QueryFamily;
class ServerExchange;

// A game's own LAN beacon: a datagram its servers answer on ports of their own with the port
// their status query is asked on, rather than with their status. Unreal Tournament's LAN list
// sends "REPORTQUERY" to 8777-8786 and its servers answer "ut 7778". It is data, not a protocol:
// a run asks it like any query, and each answer from a place the run covers becomes an ask of
// the game's family at the port it names.
struct LanBeacon {
    // The datagram sent, as it is, to every port of `ports`.
    QByteArray request{};
    PortRange ports{};
    // What comes just before the port's decimal digits in an answer, which holds it once.
    QByteArray portAfter{};
};

// The port an answer to `beacon` names; empty when it names none, or none a server can have.
std::optional<std::uint16_t> PortNamedBy(const LanBeacon& beacon, const QByteArray& answer);

// One place's exchange with the beacon: its request, and an answer when a datagram names a port
// (PortToAsk). Anything else is no answer of it.
std::unique_ptr<ServerExchange> BeaconExchange(const LanBeacon& beacon);

// The exchange of an ask: the beacon's when it has one, else its family's for `kind`.
std::unique_ptr<ServerExchange> ExchangeOf(const QueryFamily& family, QueryKind kind,
                                           const LanBeacon* beacon);

}  // namespace qv
