#include "turns/scoring.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The worth of a throw, by what the dice show, whatever their order.
int Worth(int a, int b, int c) {
    if (a == b && b == c) return a == 1 || a == 5 ? 10 : 6;
    const int ones = (a == 1) + (b == 1) + (c == 1);
    const int fives = (a == 5) + (b == 5) + (c == 5);
    // Rows of the table for throws that are no triple: {ones, fives, move}.
    constexpr int rows[][3] = {{2, 1, 5}, {2, 0, 4}, {1, 2, 4}, {1, 1, 3},
                               {1, 0, 2}, {0, 2, 2}, {0, 1, 1}, {0, 0, 0}};
    for (const auto& row : rows)
        if (row[0] == ones && row[1] == fives) return row[2];
    ADD_FAILURE() << "no row for " << a << b << c;
    return -1;
}

TEST(ScoreDice, EveryThrow) {
    int throws = 0;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c) {
                game::GameState state;
                state.CurrentPlayer = 4;
                state.PlayerTable.TrackPosition[4] = 37;
                state.Die1 = static_cast<float>(a);
                state.Die2 = static_cast<float>(b);
                state.Die3 = static_cast<float>(c);
                game::ScoreDice(state);
                EXPECT_EQ(state.PlayerTable.TrackPosition[4],
                          static_cast<float>(37 + Worth(a, b, c)))
                    << a << b << c;
                EXPECT_EQ(state.Die1, static_cast<float>(a)); // the dice are only read
                ++throws;
                // Nobody else moves.
                for (int n = 0; n < game::PlayerSlots; ++n) {
                    if (n != 4) {
                        EXPECT_EQ(state.PlayerTable.TrackPosition[n], 0);
                    }
                }
            }
    EXPECT_EQ(throws, 216);
}

} // namespace
