#include <algorithm>

#include "query/GameCatalogue.h"
#include "query/protocols/QueryFamily.h"

// How an answer is matched to a game of the catalogue: the identity marks each game declares,
// the most that fit winning, and the rules for answers that name no game of the catalogue.
namespace qv {
namespace {

// How many of the identity's marks the answer shows; -1 when it shows one the game cannot have.
int Fit(const GameIdentity& identity, const ServerInfo& info) {
    int fits = 0;
    const QString name = info.folder.trimmed();
    if (!identity.names.isEmpty() && !name.isEmpty()) {
        if (!identity.names.contains(name, Qt::CaseInsensitive)) return -1;
        ++fits;
    }
    if (!identity.appIds.empty() && info.appId) {
        if (std::find(identity.appIds.begin(), identity.appIds.end(), *info.appId) ==
            identity.appIds.end()) {
            return -1;
        }
        ++fits;
    }
    if (!identity.versions.isEmpty() && !info.version.isEmpty()) {
        const bool any = std::any_of(
            identity.versions.begin(), identity.versions.end(),
            [&](const QString& v) { return info.version.startsWith(v, Qt::CaseInsensitive); });
        if (!any) return -1;
        ++fits;
    }
    if (identity.engine && *identity.engine != info.engine) return -1;
    return fits;
}

}  // namespace

std::optional<int> GameOfReply(const QueryFamily& family, const ServerInfo& info,
                               const ReplyNaming& naming) {
    std::optional<int> best;
    int bestFits = 0;
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        const GameFacts& game = GameCatalogue()[g];
        if (game.family != &family) continue;
        const int fits = Fit(game.identity, info);
        if (fits > bestFits) {
            best = static_cast<int>(g);
            bestFits = fits;
        }
    }
    if (best) return best;
    if (info.folder.trimmed().isEmpty()) {
        // Nothing named: the game asked there, when there was one of this family.
        std::optional<int> only;
        int askedOfFamily = 0;
        for (const int g : naming.asked) {
            if (IsGame(g) && GameAt(g).family == &family) {
                only = g;
                ++askedOfFamily;
            }
        }
        if (askedOfFamily == 1) return only;
    }
    if (naming.modsUnderEngineGames) {
        for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
            const GameFacts& game = GameCatalogue()[g];
            if (game.family == &family && game.modsOfEngine == info.engine) {
                return static_cast<int>(g);
            }
        }
        return std::nullopt;
    }
    for (std::size_t u = 0; u < UnnamedGames().size(); ++u) {
        const GameFacts& game = UnnamedGames()[u];
        if (game.family == &family && Fit(game.identity, info) >= 0) {
            return static_cast<int>(GameCatalogue().size() + u);
        }
    }
    return std::nullopt;
}

}  // namespace qv
