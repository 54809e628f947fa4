#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qv {

// One player on a server, as its player list gives them, the name already cleaned for output.
// The score is unknown where a GameSpy reply gives none or no number; the time connected, in
// whole seconds, where the protocol does not report it (GameSpy) or the server sent no value a
// clock could give.
struct PlayerInfo {
    QString name{};
    std::optional<int> score{};
    std::optional<int> seconds{};

    bool operator==(const PlayerInfo&) const = default;
};

// No game here has more players than this; a list that claims more is cut to it.
inline constexpr int MaxPlayersListed = 256;
// The longest name a Source-engine game lets a player take, in characters; longer ones are cut.
inline constexpr int MaxPlayerNameLength = 128;

// A player's name from the raw bytes of a reply: cleaned as every string for output, and cut to
// MaxPlayerNameLength characters.
QString PlayerName(const QByteArray& raw);

}  // namespace qv
