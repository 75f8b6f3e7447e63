#include "board/board.h"
#include "board/car_token.h"
#include "tests/picture.h"
#include "tests/race_support.h"
#include "turns/dice.h"
#include "turns/turns.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

using race_test::Game;
using screen::Colour;

using namespace screen::colour;

// The cell of every track position, as the board's corridor runs.
std::array<std::array<int, 2>, 81> Cells() {
    Game g({});
    std::array<std::array<int, 2>, 81> cells{};
    g.state->CurrentPlayer = 1;
    for (int p = 0; p <= 80; ++p) {
        g.state->PlayerTable.TrackPosition[1] = static_cast<float>(p);
        game::MapPositionToCell(*g.state);
        cells[p] = {static_cast<int>(g.state->PlayerTable.CellX[1]),
                    static_cast<int>(g.state->PlayerTable.CellY[1])};
    }
    return cells;
}

int InsideColour(int x, int y) {
    if (x == 50 && y == 60) return Yellow;
    if (x == 270 && y == 120) return Green;
    if (x == 110 && y == 160) return Red;
    return Cyan;
}

// The pixels of the square's inside, row by row, cut at the screen's edge.
template <class Visit> void ForInside(int cx, int cy, Visit visit) {
    for (int y = cy - 9; y <= cy + 9; ++y)
        for (int x = cx - 9; x <= std::min(cx + 9, 319); ++x)
            visit(x, y);
}

struct BoardTest : ::testing::Test {
    void SetUp() override { g.on_board(2); }
    Colour at(int x, int y) const { return g.machine->framebuffer().at(x, y); }
    void expect_area(int x1, int y1, int x2, int y2, int colour) const {
        int wrong = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                wrong += at(x, y) != colour;
        EXPECT_EQ(wrong, 0) << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") not "
                            << colour;
    }
    Game g{{}};
};

TEST_F(BoardTest, EverySquareHasItsInsideColour) {
    int cyan_in_squares = 0;
    for (const auto& [cx, cy] : Cells()) {
        const int want = InsideColour(cx, cy);
        int wrong = 0;
        ForInside(cx, cy, [&](int x, int y) { wrong += at(x, y) != want; });
        EXPECT_EQ(wrong, 0) << "square (" << cx << "," << cy << ")";
        if (want == Cyan) cyan_in_squares += 19 * 19;
    }
    // Besides the plain squares only the dice panel's inside is cyan.
    int cyan = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            cyan += at(x, y) == Cyan;
    EXPECT_EQ(cyan, cyan_in_squares + 39 * 99);
}

TEST_F(BoardTest, WallsSeparateTheSquaresThatDoNotFollowEachOther) {
    const auto cells = Cells();
    int blue = 0, white = 0;
    for (int p = 0; p <= 80; ++p) {
        for (int q = p + 1; q <= 80; ++q) {
            const int dx = cells[q][0] - cells[p][0], dy = cells[q][1] - cells[p][1];
            if (std::abs(dx) + std::abs(dy) != 20) continue; // not side by side
            const int want = q == p + 1 ? White : Blue;
            // The 19 pixels of the shared border line between the two squares.
            int wrong = 0;
            for (int k = -9; k <= 9; ++k) {
                const int x = dx != 0 ? cells[p][0] + dx / 2 : cells[p][0] + k;
                const int y = dy != 0 ? cells[p][1] + dy / 2 : cells[p][1] + k;
                wrong += at(x, y) != want;
            }
            EXPECT_EQ(wrong, 0) << "border of " << p << " and " << q;
            (want == Blue ? blue : white) += 1;
        }
    }
    EXPECT_EQ(blue, 30);
    EXPECT_EQ(white, 80);
}

TEST_F(BoardTest, TheStartSquareIsOpenOnlyTowardsPositionOne) {
    expect_area(40, 111, 40, 129, Blue);  // left: the dice panel's frame
    expect_area(41, 110, 59, 110, Blue);  // top
    expect_area(41, 130, 59, 130, Blue);  // bottom
    expect_area(60, 111, 60, 129, White); // right, shared with position 1
}

TEST_F(BoardTest, TheRightEdgeIsCutOff) {
    // The squares at x 310 reach x 320, one pixel off the screen: nothing of their right
    // border shows, and their inside runs to the edge.
    for (int cy = 20; cy <= 160; cy += 20)
        expect_area(319, cy - 9, 319, cy + 9, Cyan);
    expect_area(300, 11, 300, 29, White); // their left border, shared with x 290's square
}

TEST_F(BoardTest, TheFieldAndTheDicePanel) {
    expect_area(1, 91, 39, 189, Cyan);
    expect_area(0, 90, 40, 90, Blue);
    expect_area(0, 190, 40, 190, Blue);
    expect_area(0, 90, 0, 190, Blue);
    expect_area(40, 90, 40, 190, Blue);

    expect_area(0, 0, 319, 9, Green);      // above the top row
    expect_area(41, 171, 319, 199, Green); // below the bottom row
    expect_area(0, 191, 40, 199, Green);   // and below the panel
    expect_area(0, 0, 39, 89, Green);      // left of the left link, above the panel
    expect_area(41, 71, 59, 109, Green);   // beside the inner block
    expect_area(41, 131, 299, 149, Green); // between the start row and the bottom row
    expect_area(61, 31, 299, 49, Green);   // the wiped row y 40
    expect_area(281, 31, 299, 149, Green); // the wiped column x 290
    expect_area(60, 31, 60, 49, Blue);     // the borders that wiping row y 40 left, walled
    expect_area(300, 31, 300, 49, Blue);
}

// The finished picture, pixel for pixel, against the one kept with the tests. After a change
// to the board that is meant, DICE_RACE_KEEP_PICTURES=1 writes it anew.
TEST_F(BoardTest, WholePicture) {
    const std::string kept = std::string(DICE_RACE_SOURCE_DIR) + "/tests/pictures/board.txt";
    if (std::getenv("DICE_RACE_KEEP_PICTURES") != nullptr)
        picture_test::WritePicture(g.machine->framebuffer(), kept);
    const auto want = picture_test::ReadPicture(kept);
    ASSERT_TRUE(want) << "no picture in " << kept;
    EXPECT_TRUE(picture_test::SamePicture(g.machine->framebuffer(), *want));
}

// The car token of colour c on the cell (X, Y): which pixels it sets, row by row.
int TokenPixel(int dx, int dy, int c) {
    const auto wheel = [](int d) { return std::abs(d) >= 3 && std::abs(d) <= 5; };
    switch (dy) {
    case -2:
        return std::abs(dx) <= 2 ? c : -1;
    case -1:
        return std::abs(dx) <= 3 ? c : -1;
    case 0:
        return std::abs(dx) <= 9 ? c : -1;
    case 1:
        return std::abs(dx) == 4 ? 0 : std::abs(dx) <= 9 ? c : -1;
    case 2:
        return wheel(dx) ? 0 : std::abs(dx) <= 9 ? c : -1;
    case 3:
        return std::abs(dx) == 4 ? 0 : -1;
    default:
        return -1;
    }
}

// Everything in the square as the token over `background` would leave it.
void ExpectTokenOn(const screen::Machine& m, int cx, int cy, int c, int background) {
    int wrong = 0;
    ForInside(cx, cy, [&](int x, int y) {
        const int token = TokenPixel(x - cx, y - cy, c);
        const int want = token < 0 ? background : token;
        if (m.framebuffer().at(x, y) != want) {
            ++wrong;
            ADD_FAILURE() << "(" << x << "," << y << ") is " << int{m.framebuffer().at(x, y)}
                          << ", not " << want;
        }
    });
    EXPECT_EQ(wrong, 0) << "token on (" << cx << "," << cy << ")";
}

TEST_F(BoardTest, TheCarTokenAndItsErasure) {
    const screen::Framebuffer board = g.machine->framebuffer();
    for (int player : {3, 10}) {
        g.place(player, 38); // (150,100), a plain square
        ExpectTokenOn(*g.machine, 150, 100, player + 3, Cyan);
        game::EraseCarToken(*g.state, *g.machine, static_cast<float>(player));
        EXPECT_TRUE(picture_test::SamePicture(g.machine->framebuffer(), board))
            << "erased player " << player;
    }
}

TEST_F(BoardTest, ErasingOnASpecialSquareRefillsItAndWipesEveryCarThere) {
    const screen::Framebuffer board = g.machine->framebuffer();
    for (float position : {45.0f, 11.0f, 77.0f, 0.0f}) {
        g.place(2, position);
        g.place(1, position);
        game::EraseCarToken(*g.state, *g.machine, 2);
        EXPECT_TRUE(picture_test::SamePicture(g.machine->framebuffer(), board))
            << "position " << position;
    }
}

TEST_F(BoardTest, PlayerOneVanishesIntoTheRedSquareButForItsWheels) {
    g.place(1, 77);
    ExpectTokenOn(*g.machine, 110, 160, Red, Red);
    g.place(2, 45);
    ExpectTokenOn(*g.machine, 50, 60, 5, Yellow);
}

TEST_F(BoardTest, TheCarAtHome) {
    g.place(4, 79);
    game::ClearDicePanel(*g.machine);
    game::DrawCarAtHome(*g.machine, 4);
    ExpectTokenOn(*g.machine, 30, 160, 7, Cyan);
    EXPECT_EQ(g.state->PlayerTable.CellX[4], 70);
    EXPECT_EQ(g.state->PlayerTable.CellY[4], 160);
}

// The track's part of the screen, right of the dice panel and above the name field.
std::vector<Colour> Track(const screen::Machine& m) {
    std::vector<Colour> pixels;
    for (int y = 0; y <= 171; ++y)
        for (int x = 41; x < 320; ++x)
            pixels.push_back(m.framebuffer().at(x, y));
    return pixels;
}

TEST(Jumps, TheSpecialSquareGetsItsColourBackAndTheCarStandsOnTheTarget) {
    struct Case {
        float from;
        int d1, d2, d3;
        int square_x, square_y, colour; // the special square landed on
        int to_x, to_y;
    };
    const Case cases[] = {{6, 1, 1, 5, 270, 120, Green, 90, 60},
                          {75, 1, 2, 3, 110, 160, Red, 310, 120}};
    for (const Case& c : cases) {
        Game g(race_test::Throw(c.d1, c.d2, c.d3));
        g.on_board(3);
        const std::vector<Colour> board = Track(*g.machine);
        g.place(3, c.from);
        g.state->CurrentPlayer = 3;
        EXPECT_EQ(g.run(game::PlayTurn), std::nullopt);
        ExpectTokenOn(*g.machine, c.to_x, c.to_y, 6, Cyan);
        int wrong = 0; // the special square is plain again
        ForInside(c.square_x, c.square_y,
                  [&](int x, int y) { wrong += g.machine->framebuffer().at(x, y) != c.colour; });
        EXPECT_EQ(wrong, 0);

        game::EraseCarToken(*g.state, *g.machine, 3);
        EXPECT_TRUE(Track(*g.machine) == board) << "nothing else of the track changed";
    }
}

TEST(SharedSquare, AWipedCarIsBackAtTheStartOfItsOwnersTurn) {
    Game g(race_test::Throw(5, 2, 3)); // player 1 moves on from 20 to 21
    g.on_board(2);
    g.place(2, 20);
    g.place(1, 20);
    EXPECT_EQ(g.run(game::PlayTurns), race_test::Why::PollLimit); // at player 2's first die
    EXPECT_EQ(g.state->CurrentPlayer, 2);
    ExpectTokenOn(*g.machine, 130, 60, 4, Cyan);
    ExpectTokenOn(*g.machine, 150, 60, 5, Cyan);
}

} // namespace
