#pragma once

#include <cstdint>
#include <optional>

namespace qv {

// What one round's outcome for a server means to whoever shows the list.
enum class LiveEvent : std::uint8_t {
    None,       // nothing to tell: it answered as before, or missed a round or two
    Up,         // its first answer
    Down,       // its third round in a row without an answer
    Back,       // an answer after it went down
    Forgotten,  // down for an hour: nothing need be kept of it any more
};

// Where one server of a list kept current stands, round after round: answering; missed one or two
// rounds, which a lost datagram or a map change explains, and which tells nobody anything yet;
// down from the third missed round on, since the first of them; back with its next answer. A
// server down for an hour is forgotten, so that a long watch over servers that come and go holds
// only the recent ones. The window and the headless command's --watch both go by this one rule.
//
// Times are milliseconds on any clock that both calls share; nothing here reads a clock.
class MissedRounds {
public:
    // Rounds in a row without an answer before a server counts as down.
    static constexpr int RoundsToDown = 3;
    // How long a server stays down before it is forgotten.
    static constexpr std::int64_t ForgetAfterMilliseconds = std::int64_t{60} * 60 * 1000;

    // The server answered (in a round, or any other ask of it).
    LiveEvent Answered();
    // A round ended at `now` without an answer from the server. A server that never answered
    // stays unknown.
    LiveEvent Missed(std::int64_t now);

    // Answered at least once and not forgotten since.
    bool Known() const { return state_ != State::Unknown; }
    bool Down() const { return state_ == State::Down; }
    // Rounds missed in a row since its last answer.
    int MissedInARow() const { return missed_; }
    // When the rounds without an answer began (the end of the first of them); empty while it
    // answers.
    std::optional<std::int64_t> SilentSince() const;

private:
    enum class State : std::uint8_t { Unknown, Answering, Down };

    State state_ = State::Unknown;
    int missed_ = 0;
    std::int64_t silentSince_ = 0;
    std::int64_t downAt_ = 0;
};

}  // namespace qv
