// What the game tells an observer: the questions as it asks them and each turn's events, in the
// order the players meet them, with the values the screen shows.
#include "game/observer.h"
#include "game/program.h"
#include "tests/race_support.h"
#include "turns/turns.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using race_test::Append;
using race_test::Enter;
using race_test::Game;
using race_test::Keys;
using race_test::ScriptKey;
using race_test::Throw;
using race_test::Why;

// Each event as a short line, so that a test can write down what it expects.
struct Log final : game::GameObserver {
    std::vector<std::string> lines;
    void asked(game::Question question, int player) override {
        static const char* const Names[] = {"title", "computer?", "count?",
                                            "name?", "too long",  "again?"};
        std::string line = Names[static_cast<int>(question)];
        if (player != 0) line += " " + std::to_string(player);
        lines.push_back(line);
    }
    void turn_begins(int player, const game::Text& name, bool computer) override {
        lines.push_back("turn " + std::to_string(player) + " " + std::string(name.view()) +
                        (computer ? " computer" : ""));
    }
    void rests(int player, const game::Text& name) override {
        lines.push_back("rests " + std::to_string(player) + " " + std::string(name.view()));
    }
    void die_stopped(int die, int value) override {
        lines.push_back("die " + std::to_string(die) + " " + std::to_string(value));
    }
    void entered(bool entered) override { lines.emplace_back(entered ? "enters" : "stays off"); }
    void reached(int position) override { lines.push_back("at " + std::to_string(position)); }
    void square_acts(game::SquareEffect effect, int to) override {
        static const char* const Names[] = {"rest", "shortcut", "setback"};
        lines.push_back(std::string(Names[static_cast<int>(effect)]) + " " + std::to_string(to));
    }
    void won(int player, const game::Text& name) override {
        lines.push_back("won " + std::to_string(player) + " " + std::string(name.view()));
    }
};

std::vector<std::string> TurnLines(int player, const char* name, int d1, int d2, int d3,
                                   const char* outcome) {
    return {"turn " + std::to_string(player) + " " + name, "die 1 " + std::to_string(d1),
            "die 2 " + std::to_string(d2), "die 3 " + std::to_string(d3), outcome};
}

TEST(GameObserver, HearsAWholeGameInTheOrderPlayed) {
    // Two players; a name one letter too long is asked again.
    std::vector<ScriptKey> keys = Keys(" n2\rABCDEFGHIJKLM\r A\rB\r");
    Append(keys, Throw(6, 1, 1));
    Append(keys, Throw(6, 1, 1));
    for (int turn = 0; turn < 17; ++turn)
        Append(keys, Throw(1, 1, 1));
    Append(keys, Keys(" n"));
    Game g(keys);
    Log log;
    g.state->Observer = &log;
    EXPECT_EQ(g.run(game::RunProgram), Why::End);

    std::vector<std::string> expected = {"title",      "computer?", "count?", "name? 1",
                                         "too long 1", "name? 1",   "name? 2"};
    const auto turn = [&](std::vector<std::string> lines) {
        expected.insert(expected.end(), lines.begin(), lines.end());
    };
    turn(TurnLines(1, "A", 6, 1, 1, "enters"));
    turn(TurnLines(2, "B", 6, 1, 1, "enters"));
    for (int round = 1; round <= 9; ++round) {
        const std::string at = "at " + std::to_string(10 * round);
        turn(TurnLines(1, "A", 1, 1, 1, round < 9 ? at.c_str() : "won 1 A"));
        if (round < 9) turn(TurnLines(2, "B", 1, 1, 1, at.c_str()));
    }
    expected.emplace_back("again?");
    EXPECT_EQ(log.lines, expected);
}

TEST(GameObserver, HearsWhatEachThrowDoes) {
    struct Case {
        float from; // the car's position, or off the board
        int d1, d2, d3;
        char key;                       // that stopped each die
        std::vector<std::string> after; // the events after the three dice
    };
    constexpr float OffBoard = -1;
    const Case cases[] = {
        {OffBoard, 2, 4, 6, ' ', {"enters"}},
        {OffBoard, 1, 1, 1, ' ', {"stays off"}},
        {0, 5, 2, 3, ' ', {"at 1"}},
        {6, 1, 1, 5, ' ', {"at 11", "shortcut 23"}},
        {75, 1, 2, 3, ' ', {"at 77", "setback 65"}},
        {43, 1, 2, 3, ' ', {"at 45", "rest 45"}},
        {20, 2, 3, 4, ' ', {"at 20"}},
        {80, 4, 4, 6, ' ', {"at 80"}},
        {78, 1, 1, 5, ' ', {"won 1 A"}},
    };
    for (const Case& c : cases) {
        Game g(Throw(c.d1, c.d2, c.d3, c.key));
        g.on_board(2);
        if (c.from != OffBoard) g.place(1, c.from);
        Log log;
        g.state->Observer = &log;
        EXPECT_EQ(g.run([](auto& s, auto& m) { (void)game::PlayTurn(s, m); }), std::nullopt);
        std::vector<std::string> expected = TurnLines(1, "A", c.d1, c.d2, c.d3, "");
        expected.pop_back();
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(log.lines, expected) << c.from << ": " << c.d1 << c.d2 << c.d3;
    }
}

TEST(GameObserver, HearsTheDieAsShownAndTheRestTurnAndTheComputer) {
    // Three Enters and no 1 among the first two: the third die shows 1, and so is it told.
    {
        Game g(Throw(5, 5, 5, Enter));
        g.on_board(2);
        g.place(1, 20);
        Log log;
        g.state->Observer = &log;
        EXPECT_EQ(g.run([](auto& s, auto& m) { (void)game::PlayTurn(s, m); }), std::nullopt);
        EXPECT_EQ(log.lines, TurnLines(1, "A", 5, 5, 1, "at 24"));
    }
    // Player 1 lands on the rest square, sits the next turn out, and the computer throws.
    {
        std::vector<ScriptKey> keys = Throw(1, 2, 3);
        Append(keys, Keys(" ")); // the computer's throw: its three dice, then this key
        Game g(keys);
        g.on_board(2, true);
        g.place(1, 43);
        Log log;
        g.state->Observer = &log;
        EXPECT_EQ(g.run(game::PlayTurns), Why::KeysUsedUp); // at the computer's next key
        ASSERT_GE(log.lines.size(), 12u);
        EXPECT_EQ(log.lines[0], "turn 1 A");
        EXPECT_EQ(log.lines[4], "at 45");
        EXPECT_EQ(log.lines[5], "rest 45");
        EXPECT_EQ(log.lines[6], "turn 2 KOMPIUTERIS computer");
        EXPECT_EQ(log.lines[7].substr(0, 6), "die 1 ");
        EXPECT_EQ(log.lines[10], "stays off");
        EXPECT_EQ(log.lines[11], "rests 1 A");
    }
}

} // namespace
