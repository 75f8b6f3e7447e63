#include "game/program.h"
#include "tests/race_support.h"
#include "turns/turns.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using race_test::Append;
using race_test::Enter;
using race_test::Game;
using race_test::Keys;
using race_test::ReadRecorder;
using race_test::ScriptKey;
using race_test::Throw;
using race_test::Why;

constexpr float OffBoard = -1;

bool ScreenIsBlack(const screen::Machine& m) {
    const auto& s = m.framebuffer();
    return std::all_of(s.pixels.begin(), s.pixels.begin() + s.width * s.height,
                       [](screen::Colour c) { return c == 0; });
}

TEST(PlayTurn, OneThrowOfOnePlayer) {
    struct Case {
        float from;     // TrackPosition before the turn, or off the board
        int d1, d2, d3; // the dice as stopped
        char key;       // the key that stopped each die
        float position; // after the turn
        float x, y;     // the cell after the turn
        bool home;
        float rest_pending;
    };
    const Case cases[] = {
        {OffBoard, 6, 1, 1, ' ', 0, 50, 120, false, 0}, // enters, and moves no further
        {OffBoard, 1, 1, 1, ' ', 0, 0, 0, false, 0},    // no 6, no entry
        {OffBoard, 2, 4, 6, ' ', 0, 50, 120, false, 0},
        {0, 5, 2, 3, ' ', 1, 70, 120, false, 0}, // scores from the start square
        {0, 1, 1, 1, ' ', 10, 250, 120, false, 0},
        {6, 1, 1, 5, ' ', 23, 90, 60, false, 0},    // onto the shortcut and on to 23
        {75, 1, 2, 3, ' ', 65, 310, 120, false, 0}, // onto the setback and back to 65
        {10, 1, 2, 3, ' ', 12, 270, 100, false, 0}, // passing over a square does nothing
        {76, 1, 2, 3, ' ', 78, 90, 160, false, 0},
        {43, 1, 2, 3, ' ', 45, 50, 60, false, 1},   // the rest square
        {20, 5, 5, 5, Enter, 24, 90, 80, false, 0}, // 5, 5 and the forced 1
        {20, 2, 3, 4, ' ', 20, 150, 60, false, 0},  // a throw worth nothing
        {80, 4, 4, 6, ' ', 80, 50, 160, false, 0},  // the last square is not home
        {78, 1, 1, 5, ' ', 83, 90, 160, true, 0},   // past 80: home, the cell kept
        {79, 1, 1, 1, ' ', 89, 70, 160, true, 0},
    };
    for (const Case& c : cases) {
        Game g(Throw(c.d1, c.d2, c.d3, c.key));
        g.on_board(2);
        if (c.from != OffBoard) g.place(1, c.from);
        bool home = false;
        EXPECT_EQ(g.run([&](auto& s, auto& m) { home = game::PlayTurn(s, m); }), std::nullopt)
            << c.from << ": " << c.d1 << c.d2 << c.d3;
        const auto& t = g.state->PlayerTable;
        EXPECT_EQ(t.TrackPosition[1], c.position) << c.from << ": " << c.d1 << c.d2 << c.d3;
        EXPECT_EQ(t.CellX[1], c.x) << c.from << ": " << c.d1 << c.d2 << c.d3;
        EXPECT_EQ(t.CellY[1], c.y) << c.from << ": " << c.d1 << c.d2 << c.d3;
        EXPECT_EQ(home, c.home) << c.from;
        EXPECT_EQ(t.RestPending[1], c.rest_pending) << c.from;
        EXPECT_EQ(ScreenIsBlack(*g.machine), c.home) << c.from;
        EXPECT_TRUE(g.backend.script_used_up());
        EXPECT_EQ(t.TrackPosition[2], 0); // the other player is not touched
    }
}

TEST(PlayTurns, PlayersTakeTurnsInNumberOrder) {
    // Only player 2 throws a 6; then it is player 1's turn again, whose first die is
    // cycling when the script runs out.
    std::vector<ScriptKey> keys;
    Append(keys, Throw(1, 1, 1));
    Append(keys, Throw(6, 2, 3));
    Append(keys, Throw(2, 2, 2));
    Game g(keys);
    g.on_board(3);
    EXPECT_EQ(g.run(game::PlayTurns), Why::PollLimit);
    const auto& t = g.state->PlayerTable;
    EXPECT_EQ(g.state->CurrentPlayer, 1);
    EXPECT_EQ(t.CellX[1], 0);
    EXPECT_EQ(t.CellX[2], 50);
    EXPECT_EQ(t.CellX[3], 0);
}

TEST(PlayTurns, TheRestSquareSkipsExactlyOneTurnOncePerGame) {
    std::vector<ScriptKey> keys;
    Append(keys, Throw(1, 2, 3)); // 1: 43 -> 45, the rest square
    Append(keys, Throw(5, 2, 3)); // 2: 0 -> 1
    // 1 sits out, silently
    Append(keys, Throw(5, 2, 3)); // 2: 1 -> 2
    Append(keys, Throw(2, 3, 4)); // 1: worth nothing, stays on the rest square
    Append(keys, Throw(5, 2, 3)); // 2: 2 -> 3
    // 1 does not rest again: its die is cycling when the script runs out
    Game g(keys);
    g.on_board(2);
    g.place(1, 43);
    g.place(2, 0);
    ReadRecorder reads(*g.machine);
    g.machine->set_observer(&reads);
    EXPECT_EQ(g.run(game::PlayTurns), Why::PollLimit);
    const auto& t = g.state->PlayerTable;
    EXPECT_EQ(t.TrackPosition[1], 45);
    EXPECT_EQ(t.TrackPosition[2], 3);
    EXPECT_EQ(t.RestPending[1], 0);
    EXPECT_EQ(t.RestServed[1], 1);
    EXPECT_EQ(g.state->CurrentPlayer, 1);
    EXPECT_EQ(reads.input_keys, 5); // one key wait for each throw, none for the rest
}

TEST(PlayTurns, TheFirstCarPastHomeEndsTheRace) {
    Game g(Throw(1, 1, 5));
    g.on_board(3);
    g.place(1, 78);
    g.place(2, 80);
    EXPECT_EQ(g.run(game::PlayTurns), std::nullopt);
    EXPECT_EQ(g.state->CurrentPlayer, 1);
    EXPECT_EQ(g.state->PlayerTable.TrackPosition[1], 83);
    EXPECT_TRUE(ScreenIsBlack(*g.machine));
}

TEST(PlayTurn, TheComputersTurnWaitsForAKeyLikeAHumans) {
    Game g({{race_test::Key::character(' ')}});
    g.on_board(3, true);
    g.state->CurrentPlayer = 3;
    ReadRecorder reads(*g.machine);
    g.machine->set_observer(&reads);
    EXPECT_EQ(g.run(game::PlayTurn), std::nullopt);
    EXPECT_EQ(reads.inkey_keys, 0);
    EXPECT_EQ(reads.input_keys, 1);
    ASSERT_EQ(reads.waits.size(), 1u);
    EXPECT_EQ(reads.waits[0].colour, 15); // the name's colour is not left for the dice
    // "KOMPIUTERIS" in the computer's colour fills 11 of the name field's 12 cells.
    const auto ink = race_test::InkOf(g.machine->framebuffer(), 216, 176, 311, 183);
    EXPECT_EQ(ink.colours, 1u << 6);
    EXPECT_LT(ink.left, 224);
    EXPECT_GT(ink.right, 295);
    EXPECT_LE(ink.right, 303);
}

TEST(PlayTurns, TheNameFieldShowsOnlyThePlayersName) {
    Game g(Throw(2, 3, 4));
    g.on_board(2);
    g.state->PlayerTable.PlayerName[1] = screen::Text("ABCDEFGHIJKL");
    EXPECT_EQ(g.run(game::PlayTurns), Why::PollLimit); // at player 2's first die
    const auto ink = race_test::InkOf(g.machine->framebuffer(), 216, 176, 311, 183);
    EXPECT_EQ(ink.colours, 1u << 5); // "B", in player 2's colour, and nothing of the 12 before
    EXPECT_LE(ink.right, 223);
}

TEST(RunProgram, AReplayStartsWithEveryCarOffTheBoard) {
    std::vector<ScriptKey> keys = race_test::WholeGame();
    Append(keys, Keys(" t")); // the celebration's key, then the replay question
    Append(keys, Keys("t1\rC\r"));
    Game g(keys);
    EXPECT_EQ(g.run(game::RunProgram), Why::PollLimit); // at the new game's first die
    const auto& t = g.state->PlayerTable;
    EXPECT_EQ(g.state->PlayerCount, 2);
    EXPECT_EQ(g.state->CurrentPlayer, 1);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(t.TrackPosition[n], 0) << n;
        EXPECT_EQ(t.CellX[n], 0) << n;
        EXPECT_EQ(t.CellY[n], 0) << n;
    }
    EXPECT_EQ(t.PlayerName[1], "C");
    EXPECT_EQ(t.PlayerName[2], "KOMPIUTERIS");
    EXPECT_EQ(g.machine->framebuffer().mode, 7);
    // and no car on the board: the track, right of the dice panel and above the name field,
    // is as a fresh board shows it
    Game fresh({});
    fresh.on_board(2);
    int differ = 0;
    for (int y = 0; y <= 171; ++y)
        for (int x = 41; x < 320; ++x)
            differ += g.machine->framebuffer().at(x, y) != fresh.machine->framebuffer().at(x, y);
    EXPECT_EQ(differ, 0);
}

} // namespace
