#include "query/AskedGames.h"

#include <algorithm>
#include <functional>

#include "query/protocols/QueryFamily.h"
#include "scanner/GameTable.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

void AddAsk(std::vector<QueryTarget>& asks, std::uint16_t port, const QueryFamily* family, int game,
            const LanBeacon* beacon = nullptr) {
    auto same = std::find_if(asks.begin(), asks.end(), [&](const QueryTarget& t) {
        return t.port == port && t.family == family && t.beacon == beacon;
    });
    if (same == asks.end()) {
        asks.push_back({.port = port, .family = family, .sought = {{game}}, .beacon = beacon});
        return;
    }
    std::vector<int>& games = same->sought.games;
    if (std::find(games.begin(), games.end(), game) == games.end()) games.push_back(game);
}

void AddRange(std::vector<QueryTarget>& asks, const PortRange& ports, const QueryFamily* family,
              int game, const LanBeacon* beacon = nullptr) {
    for (std::uint32_t p = ports.first; p <= ports.last && p != 0; ++p) {
        AddAsk(asks, static_cast<std::uint16_t>(p), family, game, beacon);
    }
}

// Every game of the catalogue, each on the game port `portText` gives it.
std::vector<AskedGame> EveryGameOn(const std::function<QString(int)>& portText,
                                   const QueryPortChoices& choices) {
    std::vector<AskedGame> games;
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        const auto game = static_cast<int>(g);
        if (auto asked = AskedGameOf(game, portText(game), choices)) {
            games.push_back(std::move(*asked));
        }
    }
    return games;
}

}  // namespace

std::optional<AskedGame> AskedGameOf(int game, const QString& gamePortText,
                                     const QueryPortChoices& choices) {
    if (game < 0 || static_cast<std::size_t>(game) >= GameCatalogue().size()) return std::nullopt;
    const GameFacts& facts = GameCatalogue()[static_cast<std::size_t>(game)];
    AskedGame asked{.game = game, .lanPorts = facts.family->LanPorts()};
    asked.lanPorts.insert(asked.lanPorts.end(), facts.lanPorts.begin(), facts.lanPorts.end());
    if (const auto chosen = choices.find(game); chosen != choices.end()) {
        asked.ports = chosen->second;
        return asked;
    }
    std::uint16_t gamePort = 0;
    // A fixed query port needs no game port.
    if (!facts.queryPort && !ParsePort(gamePortText, &gamePort)) return std::nullopt;
    const std::uint16_t port = QueryPortOfGame(game, gamePort);
    asked.ports = {port, port};
    return asked;
}

std::vector<AskedGame> TickedGames(const ScannerForms& forms, const QueryPortChoices& choices) {
    std::vector<AskedGame> games;
    for (int g = 0; g <= forms.LastGameRow() && g < static_cast<int>(GameCatalogue().size()); ++g) {
        if (forms.GameTick(g) != TickState::Ticked) continue;
        if (auto asked = AskedGameOf(g, forms.GamePortText(g), choices)) {
            games.push_back(std::move(*asked));
        }
    }
    return games;
}

std::vector<AskedGame> EveryGame(const QueryPortChoices& choices) {
    return EveryGameOn([](int game) { return GameAt(game).initialPort; }, choices);
}

std::vector<AskedGame> EveryGame(const ScannerForms& forms, const QueryPortChoices& choices) {
    return EveryGameOn(
        [&forms](int game) {
            return game <= forms.LastGameRow() ? forms.GamePortText(game)
                                               : GameAt(game).initialPort;
        },
        choices);
}

bool OnlyWindowGames(const std::vector<AskedGame>& games) {
    return std::all_of(games.begin(), games.end(), [](const AskedGame& g) {
        return static_cast<std::size_t>(g.game) < GameTableRows;
    });
}

std::vector<QueryTarget> AsksAtOnePlace(const std::vector<AskedGame>& games, bool lanPorts) {
    std::vector<QueryTarget> asks;
    for (const AskedGame& g : games) AddRange(asks, g.ports, GameAt(g.game).family, g.game);
    if (lanPorts) {
        for (const AskedGame& g : games) {
            for (const PortRange& ports : g.lanPorts) {
                AddRange(asks, ports, GameAt(g.game).family, g.game);
            }
        }
        // The games' own beacons, whose answers name the place to ask.
        for (const AskedGame& g : games) {
            const GameFacts& facts = GameAt(g.game);
            if (facts.beacon)
                AddRange(asks, facts.beacon->ports, facts.family, g.game, &*facts.beacon);
        }
    }
    return asks;
}

std::vector<BroadcastTarget> BroadcastsOf(const std::vector<Subnet>& subnets,
                                          const std::vector<QueryTarget>& asks) {
    std::vector<BroadcastTarget> broadcasts;
    for (const Subnet& subnet : subnets) {
        for (const QueryTarget& ask : asks) {
            // A connection reaches one host: a stream family's servers are found one by one, or
            // by what they announce.
            if (ask.family->Transport() == FamilyTransport::Stream) continue;
            broadcasts.push_back({.subnet = subnet,
                                  .port = ask.port,
                                  .family = ask.family,
                                  .sought = ask.sought,
                                  .beacon = ask.beacon});
        }
    }
    return broadcasts;
}

std::vector<ListenTarget> ListensOf(const std::vector<Subnet>& subnets,
                                    const std::vector<AskedGame>& games) {
    std::vector<ListenTarget> listens;
    if (subnets.empty()) return listens;
    for (const AskedGame& g : games) {
        const QueryFamily* family = GameAt(g.game).family;
        if (!family->Announcements()) continue;
        auto same = std::find_if(listens.begin(), listens.end(),
                                 [family](const ListenTarget& l) { return l.family == family; });
        if (same == listens.end()) {
            listens.push_back({.subnets = subnets, .family = family, .sought = {{g.game}}});
        } else {
            same->sought.games.push_back(g.game);
        }
    }
    return listens;
}

}  // namespace qv
