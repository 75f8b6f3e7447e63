/*
 * Checks how a track position becomes a board cell and what a square does to the car that lands on
 * it. The expected cells stand in one table indexed by position, so the mapping is compared with a
 * written-out route in which neighbouring squares differ by 20 in one coordinate. The functions
 * change the game state in place, so each test sets the player, position and flags before the call
 * and reads the same player's entries afterwards.
 */
#include "board/track.h"
#include "tests/race_support.h"

#include <array>
#include <gtest/gtest.h>
#include <utility>

namespace {

using race_test::Game;

// The square of every position, in running order, as the board's track runs.
constexpr std::array<std::pair<int, int>, 81> TrackCells = {{
    {50, 120},  {70, 120},  {90, 120},  {110, 120}, {130, 120}, {150, 120}, {170, 120},
    {190, 120}, {210, 120}, {230, 120}, {250, 120}, {270, 120}, // 0-11
    {270, 100}, {270, 80},  {270, 60},                          // 12-14
    {250, 60},  {230, 60},  {210, 60},  {190, 60},  {170, 60},  {150, 60},  {130, 60},
    {110, 60},  {90, 60}, // 15-23
    {90, 80},   {110, 80},  {130, 80},  {150, 80},  {170, 80},  {190, 80},  {210, 80},
    {230, 80},  {250, 80}, // 24-32
    {250, 100}, {230, 100}, {210, 100}, {190, 100}, {170, 100}, {150, 100}, {130, 100},
    {110, 100}, {90, 100},  {70, 100},            // 33-42
    {70, 80},   {70, 60},   {50, 60},   {50, 40}, // 43-46
    {50, 20},   {70, 20},   {90, 20},   {110, 20},  {130, 20},  {150, 20},  {170, 20},
    {190, 20},  {210, 20},  {230, 20},  {250, 20},  {270, 20},  {290, 20},  {310, 20},  // 47-60
    {310, 40},  {310, 60},  {310, 80},  {310, 100}, {310, 120}, {310, 140}, {310, 160}, // 61-67
    {290, 160}, {270, 160}, {250, 160}, {230, 160}, {210, 160}, {190, 160}, {170, 160},
    {150, 160}, {130, 160}, {110, 160}, {90, 160},  {70, 160},  {50, 160}, // 68-80
}};

TEST(MapPositionToCell, EveryPositionHasItsSquare) {
    Game g({});
    g.state->CurrentPlayer = 3;
    for (int p = 0; p <= 80; ++p) {
        g.state->PlayerTable.TrackPosition[3] = static_cast<float>(p);
        // No square has a coordinate of -1, so a position the mapping failed to handle shows up
        // here instead of passing on values left from an earlier pass.
        g.state->PlayerTable.CellX[3] = -1;
        g.state->PlayerTable.CellY[3] = -1;
        game::MapPositionToCell(*g.state);
        EXPECT_EQ(g.state->PlayerTable.CellX[3], static_cast<float>(TrackCells[p].first)) << p;
        EXPECT_EQ(g.state->PlayerTable.CellY[3], static_cast<float>(TrackCells[p].second)) << p;
    }
}

TEST(MapPositionToCell, HomeLeavesTheLastSquaresCell) {
    Game g({});
    g.state->CurrentPlayer = 2;
    // 81 is the first position past the table; 90 is what three ones, worth 10, make from 80.
    for (float p : {81.0f, 83.0f, 90.0f, 500.0f}) {
        g.state->PlayerTable.TrackPosition[2] = p;
        // This is the cell of position 78. Holding a finished car at square 80 would give x = 50,
        // so the x check tells that apart from a cell left alone; y is 160 in both.
        g.state->PlayerTable.CellX[2] = 90;
        g.state->PlayerTable.CellY[2] = 160;
        game::MapPositionToCell(*g.state);
        EXPECT_EQ(g.state->PlayerTable.CellX[2], 90) << p;
        EXPECT_EQ(g.state->PlayerTable.CellY[2], 160) << p;
    }
}

// What a car that has just been drawn on a square finds there.
TEST(ApplySpecialSquare, EffectsOfTheSquareLandedOn) {
    struct Case {
        float position, rest_served;
        float want_position, want_x, want_y, want_rest_pending;
    };
    // The squares jumped to, 23 and 65, are listed as starting points too: they must be plain, or
    // one landing would set off another.
    const Case cases[] = {
        {11, 0, 23, 90, 60, 0},                           // the shortcut
        {77, 0, 65, 310, 120, 0},                         // the setback
        {77, 1, 65, 310, 120, 0}, {45, 0, 45, 50, 60, 1}, // the rest square, the first time
        {45, 1, 45, 50, 60, 0},                           // and after the rest has been served
        {0, 0, 0, 50, 120, 0},                            // the start square is plain
        {12, 0, 12, 270, 100, 0}, {78, 0, 78, 90, 160, 0},
        {23, 0, 23, 90, 60, 0},   {65, 0, 65, 310, 120, 0},
    };
    for (const Case& c : cases) {
        Game g({});
        g.on_board(2);
        g.place(1, c.position);
        auto& t = g.state->PlayerTable;
        t.RestServed[1] = c.rest_served;
        game::ApplySpecialSquare(*g.state, *g.machine);
        EXPECT_EQ(t.TrackPosition[1], c.want_position) << c.position;
        // The cell has to follow a jump: from 11 the car ends at (90, 60), not at square 11's
        // (270, 120).
        EXPECT_EQ(t.CellX[1], c.want_x) << c.position;
        EXPECT_EQ(t.CellY[1], c.want_y) << c.position;
        EXPECT_EQ(t.RestPending[1], c.want_rest_pending) << c.position;
        // Landing on 45 only marks the rest as pending; the served flag keeps the value it had
        // before the call.
        EXPECT_EQ(t.RestServed[1], c.rest_served) << c.position;
    }
}

} // namespace
