#include "query/MissedRounds.h"

namespace qv {

LiveEvent MissedRounds::Answered() {
    const State before = state_;
    state_ = State::Answering;
    missed_ = 0;
    switch (before) {
        case State::Unknown:
            return LiveEvent::Up;
        case State::Down:
            return LiveEvent::Back;
        case State::Answering:
            break;
    }
    return LiveEvent::None;
}

LiveEvent MissedRounds::Missed(std::int64_t now) {
    switch (state_) {
        case State::Unknown:
            return LiveEvent::None;
        case State::Answering:
            if (missed_++ == 0) silentSince_ = now;
            if (missed_ < RoundsToDown) return LiveEvent::None;
            state_ = State::Down;
            downAt_ = now;
            return LiveEvent::Down;
        case State::Down:
            ++missed_;
            if (now - downAt_ < ForgetAfterMilliseconds) return LiveEvent::None;
            *this = MissedRounds{};
            return LiveEvent::Forgotten;
    }
    return LiveEvent::None;
}

std::optional<std::int64_t> MissedRounds::SilentSince() const {
    if (state_ == State::Unknown || missed_ == 0) return std::nullopt;
    return silentSince_;
}

}  // namespace qv
