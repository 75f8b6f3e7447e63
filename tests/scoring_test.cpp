#include "turns/scoring.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace {

struct Throw {
    std::array<int, 3> dice; // in rising order; every order of them is thrown
    int move;
};

// Every throw there is, up to the order of its dice, and how far it moves the car: three 1s or
// three 5s 10, any other triple 6, otherwise 2 for each 1 and 1 for each 5.
constexpr Throw Throws[] = {
    {{1, 1, 1}, 10}, {{1, 1, 2}, 4}, {{1, 1, 3}, 4},  {{1, 1, 4}, 4}, {{1, 1, 5}, 5},
    {{1, 1, 6}, 4},  {{1, 2, 2}, 2}, {{1, 2, 3}, 2},  {{1, 2, 4}, 2}, {{1, 2, 5}, 3},
    {{1, 2, 6}, 2},  {{1, 3, 3}, 2}, {{1, 3, 4}, 2},  {{1, 3, 5}, 3}, {{1, 3, 6}, 2},
    {{1, 4, 4}, 2},  {{1, 4, 5}, 3}, {{1, 4, 6}, 2},  {{1, 5, 5}, 4}, {{1, 5, 6}, 3},
    {{1, 6, 6}, 2},  {{2, 2, 2}, 6}, {{2, 2, 3}, 0},  {{2, 2, 4}, 0}, {{2, 2, 5}, 1},
    {{2, 2, 6}, 0},  {{2, 3, 3}, 0}, {{2, 3, 4}, 0},  {{2, 3, 5}, 1}, {{2, 3, 6}, 0},
    {{2, 4, 4}, 0},  {{2, 4, 5}, 1}, {{2, 4, 6}, 0},  {{2, 5, 5}, 2}, {{2, 5, 6}, 1},
    {{2, 6, 6}, 0},  {{3, 3, 3}, 6}, {{3, 3, 4}, 0},  {{3, 3, 5}, 1}, {{3, 3, 6}, 0},
    {{3, 4, 4}, 0},  {{3, 4, 5}, 1}, {{3, 4, 6}, 0},  {{3, 5, 5}, 2}, {{3, 5, 6}, 1},
    {{3, 6, 6}, 0},  {{4, 4, 4}, 6}, {{4, 4, 5}, 1},  {{4, 4, 6}, 0}, {{4, 5, 5}, 2},
    {{4, 5, 6}, 1},  {{4, 6, 6}, 0}, {{5, 5, 5}, 10}, {{5, 5, 6}, 2}, {{5, 6, 6}, 1},
    {{6, 6, 6}, 6},
};

TEST(ScoreDice, EveryThrowInEveryOrderMovesOnlyTheCurrentCarByItsWorth) {
    int throws = 0;
    for (const Throw& t : Throws) {
        std::array<int, 3> dice = t.dice;
        do {
            game::GameState state;
            state.CurrentPlayer = 4;
            state.PlayerTable.TrackPosition[4] = 37;
            state.Die1 = static_cast<float>(dice[0]);
            state.Die2 = static_cast<float>(dice[1]);
            state.Die3 = static_cast<float>(dice[2]);
            game::ScoreDice(state);
            const auto shown = ::testing::Message() << dice[0] << dice[1] << dice[2];
            EXPECT_EQ(state.PlayerTable.TrackPosition[4], static_cast<float>(37 + t.move)) << shown;
            // The dice are only read, and nobody else moves.
            EXPECT_EQ(state.Die1, static_cast<float>(dice[0])) << shown;
            EXPECT_EQ(state.Die2, static_cast<float>(dice[1])) << shown;
            EXPECT_EQ(state.Die3, static_cast<float>(dice[2])) << shown;
            for (int n = 0; n < game::PlayerSlots; ++n) {
                if (n != 4) {
                    EXPECT_EQ(state.PlayerTable.TrackPosition[n], 0) << shown;
                }
            }
            ++throws;
        } while (std::next_permutation(dice.begin(), dice.end()));
    }
    EXPECT_EQ(throws, 6 * 6 * 6); // the table leaves no throw out
}

} // namespace
