#include "query/MissedRounds.h"

namespace qv {

LiveEvent MissedRounds::Answered() {
    const LiveEvent event = state_ == State::Unknown ? LiveEvent::Up
                            : state_ == State::Down  ? LiveEvent::Back
                                                     : LiveEvent::None;
    state_ = State::Answering;
    missed_ = 0;
    return event;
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
