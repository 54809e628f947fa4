#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "query/GameCatalogue.h"
#include "query/PortRange.h"
#include "query/TargetSource.h"
#include "scanner/ScannerForms.h"

namespace qv {

// Ports a run asks games on instead of the ones their servers answer on unless told otherwise, by
// game index: for servers started with another query port, or a block of servers on consecutive
// ports.
using QueryPortChoices = std::map<int, PortRange>;

// A game a run asks for: the UDP ports its servers are asked on (nearly always one), and the
// ports the games' own LAN lists ask besides them on a directly attached link.
struct AskedGame {
    int game = 0;
    PortRange ports{};
    std::vector<PortRange> lanPorts{};
};

// Game `game` as a run asks it when its port box holds `gamePortText`: on the ports chosen for
// it, else on its query port as its catalogue row and family give it. Empty when the game port is
// needed and its text is no port.
std::optional<AskedGame> AskedGameOf(int game, const QString& gamePortText,
                                     const QueryPortChoices& choices = {});

// The games ticked in the forms' game rows, on their port boxes' ports.
std::vector<AskedGame> TickedGames(const ScannerForms& forms, const QueryPortChoices& choices = {});

// Every game of the catalogue, on its usual ports.
std::vector<AskedGame> EveryGame(const QueryPortChoices& choices = {});
// Every game of the catalogue, the games of the forms' rows on their port boxes' ports, ticked
// or not, and the others on their usual ports.
std::vector<AskedGame> EveryGame(const ScannerForms& forms, const QueryPortChoices& choices = {});

// True when none but the window's own games is asked: answers are then named as they always
// were, a mod under its engine's game.
bool OnlyWindowGames(const std::vector<AskedGame>& games);

// The asks of every game given at one place, with no address yet: games asked on the same port
// in the same family share one ask. With `lanPorts`, the games' LAN ports are asked too, and the
// LAN beacons of the games that have one.
std::vector<QueryTarget> AsksAtOnePlace(const std::vector<AskedGame>& games, bool lanPorts);

// The announcements to listen for in `subnets` while looking for `games`: one listen for each
// family of them whose servers announce themselves; none without a subnet.
std::vector<ListenTarget> ListensOf(const std::vector<Subnet>& subnets,
                                    const std::vector<AskedGame>& games);

// Each of `asks` sent to the broadcast address of each subnet, but a stream family's, which no
// broadcast reaches.
std::vector<BroadcastTarget> BroadcastsOf(const std::vector<Subnet>& subnets,
                                          const std::vector<QueryTarget>& asks);

}  // namespace qv
