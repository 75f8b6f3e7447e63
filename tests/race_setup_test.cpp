#include "game/setup.h"
#include "screen/text/cp775.h"
#include "tests/race_support.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using race_test::Game;
using race_test::Keys;
using race_test::ReadRecorder;
using screen::Text;

struct CountCase {
    std::string_view keys; // the computer answer, then count lines each ended by Enter
    float players;         // PlayerCount once the setup is over, the computer included
    int count_questions;   // how many times the count was asked
};

// Runs the setup for each case: its count answers, then a name for each human.
void ExpectCounts(std::span<const CountCase> cases) {
    for (const CountCase& c : cases) {
        const int humans = static_cast<int>(c.players) - (c.keys[0] == 't' || c.keys[0] == 'T');
        std::string keys(c.keys);
        for (int n = 0; n < humans; ++n)
            keys += "P\r";
        Game g(Keys(keys));
        ReadRecorder reads(*g.machine);
        g.machine->set_observer(&reads);

        EXPECT_EQ(g.run(game::SetUpGame), std::nullopt) << c.keys;
        EXPECT_TRUE(g.backend.script_used_up()) << c.keys;
        EXPECT_EQ(g.state->PlayerCount, c.players) << c.keys;
        EXPECT_EQ(reads.lines.size(), static_cast<std::size_t>(c.count_questions + humans))
            << c.keys;
        // The count is asked at row 15, column 25; the answer follows the 26-byte prompt.
        for (int q = 0; q < c.count_questions; ++q) {
            EXPECT_EQ(reads.waits[1 + q].row, 15);
            EXPECT_EQ(reads.waits[1 + q].column, 51);
        }
        const bool computer = g.state->ComputerPlays == 1;
        EXPECT_EQ(g.state->PlayerTable.PlayerName[game::Slot(c.players)] == "KOMPIUTERIS", computer)
            << c.keys;
        EXPECT_EQ(g.machine->framebuffer().mode, 7);
    }
}

TEST(SetUpGame, PlayerCountIsAskedUntilValid) {
    const CountCase cases[] = {
        {"n1\r2\r", 2, 2},                // one human needs the computer
        {"t1\r", 2, 1},                   // and has it
        {"T9\r", 10, 1},                  // nine humans and the computer
        {"N10\r0\r-3\r\rabc\r9\r", 9, 6}, // too many, none, negative, empty, no number
        {"n2abc\r", 2, 1},                // a number followed by text is that number
        {"t10\r0.5\r1\r", 2, 3},
    };
    ExpectCounts(cases);
}

// The names, the computer's number and the rotation all count whole players.
TEST(SetUpGame, AFractionalCountIsAskedAgain) {
    const CountCase cases[] = {{"n2.5\r3\r", 3, 2}, {"t1.5\r1\r", 2, 2}, {"t9.5\r9\r", 10, 2}};
    ExpectCounts(cases);
}

TEST(SetUpGame, ComputerQuestionTakesTAndNInEitherCase) {
    const std::pair<std::string_view, float> cases[] = {
        {"t", 1}, {"T", 1}, {"n", 0}, {"N", 0}, {"x\r7 N", 0}, {"\rt", 1},
    };
    for (const auto& [answers, plays] : cases) {
        Game g(Keys(std::string(answers) + "2\rA\rB\r"));
        ReadRecorder reads(*g.machine);
        g.machine->set_observer(&reads);
        EXPECT_EQ(g.run(game::SetUpGame), std::nullopt) << answers;
        EXPECT_EQ(g.state->ComputerPlays, plays) << answers;
        EXPECT_EQ(g.state->PlayerCount, 2 + plays) << answers;
        // Each time the question was on the screen, the cursor had gone on to the next row.
        for (std::size_t q = 0; q < answers.size(); ++q) {
            EXPECT_EQ(reads.waits[q].row, 16);
            EXPECT_EQ(reads.waits[q].column, 1);
        }
    }
}

TEST(SetUpGame, NamesAreUpperCasedAndAtMostTwelveBytes) {
    // Thirteen bytes bring the notice; its key ("T" here) is discarded, not typed into the
    // next answer. Twelve bytes pass, counted in code page 775 bytes; its own letters stay as
    // typed. An empty name passes too.
    std::string keys = "n3\rabcdefghijklm\rT";
    keys += "abcdefghijkl\r";
    keys += std::string_view(screen::Cp775("ąčęėįšųūžabc"));
    keys += "\r\r";
    Game g(Keys(keys));
    ReadRecorder reads(*g.machine);
    g.machine->set_observer(&reads);

    EXPECT_EQ(g.run(game::SetUpGame), std::nullopt);
    EXPECT_TRUE(g.backend.script_used_up());
    const auto& names = g.state->PlayerTable.PlayerName;
    EXPECT_EQ(names[1], "ABCDEFGHIJKL");
    EXPECT_EQ(names[2], std::string_view(screen::Cp775("ąčęėįšųūžABC")));
    EXPECT_EQ(names[3], "");

    // Waits: the computer question, the count, name 1, the notice, name 1 again, names 2, 3.
    ASSERT_EQ(reads.waits.size(), 7u);
    for (std::size_t w : {2u, 4u, 5u, 6u}) {
        EXPECT_EQ(reads.waits[w].row, 16) << w;
        EXPECT_EQ(reads.waits[w].column, 37) << w;
        EXPECT_EQ(reads.waits[w].colour, 15) << w;
    }
    EXPECT_EQ(reads.waits[3].row, 16); // after the notice's line end
    EXPECT_EQ(reads.waits[3].colour, 4);
    EXPECT_EQ(g.machine->text().colour, 15);
}

// Each question as the player sees it when the game waits for the answer: where its text stands
// on the 640x480 screen (text row 15 is y 224..239), and in what colour.
TEST(SetUpGame, EveryTextInItsPlace) {
    Game g(Keys("xn2\rabcdefghijklm\r A\rB\r"));
    ReadRecorder reads(*g.machine);
    g.machine->set_observer(&reads);
    EXPECT_EQ(g.run(game::SetUpGame), std::nullopt);
    struct Want {
        int left, right; // the first and last text cell's pixels
        int colour;
        int blank_cells = 0; // at the end of the text
    };
    const Want question{152, 463, 15}, count{192, 399, 15, 1}, name{208, 423, 15},
        notice{176, 447, 4};
    const Want wants[] = {question, question, count, name, notice, name, name};
    ASSERT_EQ(reads.waits.size(), std::size(wants));
    for (std::size_t w = 0; w < std::size(wants); ++w) {
        const race_test::Ink& ink = reads.waits[w].ink;
        EXPECT_GE(ink.left, wants[w].left) << w;
        EXPECT_GT(ink.left, wants[w].left - 8) << w; // ink in the first cell
        EXPECT_LE(ink.right, wants[w].right) << w;
        EXPECT_GT(ink.right, wants[w].right - 8 * (1 + wants[w].blank_cells)) << w; // the last
        EXPECT_GE(ink.top, 224) << w;
        EXPECT_LE(ink.bottom, 239) << w;
        EXPECT_EQ(ink.colours, 1u << wants[w].colour) << w;
    }
}

TEST(SetUpGame, ResetsOnlyTheNewGamesPlayers) {
    Game g(Keys("t1\rA\r"));
    for (int n = 1; n <= 4; ++n) {
        auto& t = g.state->PlayerTable;
        t.TrackPosition[n] = 50;
        t.CellX[n] = 110;
        t.CellY[n] = 20;
        t.RestPending[n] = 1;
        t.RestServed[n] = 1;
        t.PlayerName[n] = Text("OLD");
    }
    EXPECT_EQ(g.run(game::SetUpGame), std::nullopt);
    const auto& t = g.state->PlayerTable;
    EXPECT_EQ(g.state->PlayerCount, 2);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(t.TrackPosition[n], 0);
        EXPECT_EQ(t.CellX[n], 0);
        EXPECT_EQ(t.CellY[n], 0);
        EXPECT_EQ(t.RestPending[n], 0);
        EXPECT_EQ(t.RestServed[n], 0);
    }
    EXPECT_EQ(t.PlayerName[1], "A");
    EXPECT_EQ(t.PlayerName[2], "KOMPIUTERIS");
    for (int n = 3; n <= 4; ++n) {
        EXPECT_EQ(t.TrackPosition[n], 50);
        EXPECT_EQ(t.RestServed[n], 1);
        EXPECT_EQ(t.PlayerName[n], "OLD");
    }
}

} // namespace
