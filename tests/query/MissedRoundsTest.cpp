#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/MissedRounds.h"

namespace qv {
namespace {

constexpr std::int64_t Minute = 60 * 1000;

// One round as the case plays it: at minute `at`, the server answered ('A') or not ('-').
struct Round {
    char outcome;
    std::int64_t at;
};

struct StandingCase {
    const char* name;
    std::vector<Round> rounds;
    // What each round tells: 'U'p, 'D'own, 'B'ack, 'F'orgotten, '.' nothing.
    std::string events;
    // Where the server stands after the last round.
    bool known;
    bool down;
    // When its silence began, in minutes; -1 while it answers.
    std::int64_t silentSince;
};

void PrintTo(const StandingCase& c, std::ostream* os) {
    *os << c.name;
}

char Letter(LiveEvent event) {
    switch (event) {
        case LiveEvent::Up:
            return 'U';
        case LiveEvent::Down:
            return 'D';
        case LiveEvent::Back:
            return 'B';
        case LiveEvent::Forgotten:
            return 'F';
        case LiveEvent::None:
            break;
    }
    return '.';
}

class Standing : public ::testing::TestWithParam<StandingCase> {};

TEST_P(Standing, FollowsTheRounds) {
    const StandingCase& c = GetParam();
    MissedRounds standing;
    std::string events;
    for (const Round& r : c.rounds) {
        events += Letter(r.outcome == 'A' ? standing.Answered() : standing.Missed(r.at * Minute));
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(standing.Known(), c.known);
    EXPECT_EQ(standing.Down(), c.down);
    EXPECT_EQ(standing.SilentSince().value_or(-Minute), c.silentSince * Minute);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, Standing,
    ::testing::Values(
        StandingCase{"NeverAnsweredStaysUnknown",
                     {{'-', 0}, {'-', 1}, {'-', 2}, {'-', 3}},
                     "....",
                     false,
                     false,
                     -1},
        StandingCase{"FirstAnswerIsUp", {{'-', 0}, {'A', 1}, {'A', 2}}, ".U.", true, false, -1},
        StandingCase{"TwoMissedRoundsTellNothing",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'A', 3}},
                     "U...",
                     true,
                     false,
                     -1},
        StandingCase{"ThirdMissedRoundIsDownSinceTheFirst",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'-', 3}, {'-', 4}},
                     "U..D.",
                     true,
                     true,
                     1},
        StandingCase{"MissesCountOnlyInARow",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'A', 3}, {'-', 4}, {'-', 5}, {'A', 6}},
                     "U......",
                     true,
                     false,
                     -1},
        StandingCase{"AnswerAfterDownIsBack",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'-', 3}, {'A', 4}, {'-', 5}},
                     "U..DB.",
                     true,
                     false,
                     5},
        StandingCase{"BackWithinTheHourIsNotForgotten",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'-', 3}, {'-', 62}, {'A', 62}},
                     "U..D.B",
                     true,
                     false,
                     -1},
        StandingCase{"DownForAnHourIsForgotten",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'-', 3}, {'-', 62}, {'-', 63}},
                     "U..D.F",
                     false,
                     false,
                     -1},
        StandingCase{"AForgottenServerComesBackAsNew",
                     {{'A', 0}, {'-', 1}, {'-', 2}, {'-', 3}, {'-', 63}, {'-', 64}, {'A', 65}},
                     "U..DF.U",
                     true,
                     false,
                     -1}),
    [](const ::testing::TestParamInfo<StandingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv
