/*
 * Checks a single die and the whole throw: at which value a key stops a die, when the third die is
 * forced to 1, what the player sees meanwhile and what stays in the state afterwards. Scripted
 * keys carry a number of empty polls, which picks a die's value exactly; keys pushed into the
 * machine's buffer stand for typing ahead. Where the moment matters, an observer on the machine
 * looks at the screen or the state just as a key is waited for or taken.
 */
#include "game/pace.h"
#include "screen/text/cp775.h"
#include "tests/race_support.h"
#include "tests/test_door.h"
#include "turns/dice.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <vector>

namespace {

using race_test::Enter;
using race_test::Game;
using race_test::Key;
using race_test::ReadRecorder;
using race_test::ScriptKey;
using race_test::Throw;

// The wait is the number of empty polls before the key comes. A die starts at 1 and moves on at
// each empty poll, so a wait of d - 1 stops it at d.
ScriptKey Stop(char key, std::uint64_t wait) {
    return {Key::character(static_cast<std::uint8_t>(key)), wait};
}

// The dice panel's pixels: x 0..40, y 90..190.
std::vector<screen::Colour> Panel(const screen::Machine& m) {
    std::vector<screen::Colour> pixels;
    for (int y = 90; y <= 190; ++y)
        for (int x = 0; x <= 40; ++x)
            pixels.push_back(m.framebuffer().at(x, y));
    return pixels;
}

TEST(StopDie, StopsAtTheValueShownBeforeThePoll) {
    // The waits straddle the step from 6 back to 1: 5 empty polls give 5 % 6 + 1 = 6, 6 give 1
    // again, and 6001 give 2.
    for (std::uint64_t wait : {0u, 1u, 4u, 5u, 6u, 7u, 11u, 12u, 100u, 6001u}) {
        Game g({Stop('a', wait)});
        g.on_board(2);
        const auto presents = g.backend.presents();
        screen::Text key;
        float value = 0;
        EXPECT_EQ(g.run([&](auto&, auto& m) { value = game::StopDie(m, 2, key); }), std::nullopt);
        EXPECT_EQ(value, static_cast<float>(wait % 6 + 1)) << wait;
        EXPECT_EQ(key, "a");
        // Every value reached the screen before the keyboard was asked.
        EXPECT_GE(g.backend.presents() - presents, wait + 1) << wait;
        // and stayed there for one frame of the die's pace
        EXPECT_NEAR(g.backend.clock(), static_cast<double>(wait + 1) / game::pace::DieRate, 1e-6);
    }
}

// Three Enters turn the third die into a 1 unless one of the first two is a 1 already: 3, 6, 4
// becomes 3, 6, 1, while 1, 5, 5 stays. Another key at any of the three dice leaves the throw as
// it fell.
TEST(ThrowDice, TheEnterRule) {
    struct Case {
        int d1, d2, d3;
        char k1, k2, k3;
        float want_die3;
    };
    const Case cases[] = {
        {5, 5, 5, Enter, Enter, Enter, 1}, {6, 6, 6, Enter, Enter, Enter, 1},
        {2, 4, 1, Enter, Enter, Enter, 1}, {3, 6, 4, Enter, Enter, Enter, 1},
        {1, 5, 5, Enter, Enter, Enter, 5}, // a 1 among the first two
        {5, 1, 6, Enter, Enter, Enter, 6}, {5, 5, 5, ' ', Enter, Enter, 5}, // another key
        {5, 5, 5, Enter, 'x', Enter, 5},   {5, 5, 5, Enter, Enter, '\n', 5},
    };
    for (const Case& c : cases) {
        // The fourth key answers the wait after the dice; without it the run would not return
        // normally.
        std::vector<ScriptKey> keys = {Stop(c.k1, c.d1 - 1),
                                       Stop(c.k2, c.d2 - 1),
                                       Stop(c.k3, c.d3 - 1),
                                       {Key::character(Enter)}};
        Game g(keys);
        g.on_board(2);
        EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
        EXPECT_EQ(g.state->Die1, static_cast<float>(c.d1));
        EXPECT_EQ(g.state->Die2, static_cast<float>(c.d2));
        EXPECT_EQ(g.state->Die3, c.want_die3) << c.d1 << c.d2 << c.d3;
        EXPECT_EQ(g.state->StopKey1, screen::Text(std::string_view(&c.k1, 1)));
        EXPECT_EQ(g.state->StopKey3, screen::Text(std::string_view(&c.k3, 1)));
    }
}

TEST(ThrowDice, AnExtendedKeyIsNoEnter) {
    // The second die stopped by an extended key whose scan code is Enter's byte.
    Game g({Stop(Enter, 4), {Key::scan(13), 4}, Stop(Enter, 4), {Key::character(' ')}});
    g.on_board(2);
    EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
    EXPECT_EQ(g.state->Die3, 5);
    // An extended key arrives as two characters, a zero and then the scan code, so it cannot equal
    // the single character of Enter.
    EXPECT_EQ(g.state->StopKey2.size(), 2u);
}

TEST(ThrowDice, TheForcedOneIsWhatStaysOnTheScreen) {
    Game g({Stop(Enter, 4), Stop(Enter, 4), Stop(Enter, 3), {Key::character(' ')}});
    g.on_board(2);
    std::vector<screen::Colour> during_wait;
    ReadRecorder reads(*g.machine);
    // The panel has to be caught while the throw waits for its last key, because it is plain again
    // when ThrowDice returns.
    reads.on_wait = [&] { during_wait = Panel(*g.machine); };
    g.machine->set_observer(&reads);
    EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
    EXPECT_EQ(g.state->Die3, 1);

    // A second game draws the expected dice directly. The third die was stopped at 4, so a 1 that
    // went into the state alone would leave that 4 in the panel and fail the comparison.
    Game shown({});
    shown.on_board(2);
    game::ShowDie(*shown.machine, 1, 5);
    game::ShowDie(*shown.machine, 2, 5);
    game::ShowDie(*shown.machine, 3, 1);
    EXPECT_EQ(during_wait, Panel(*shown.machine));
}

TEST(ThrowDice, FourKeysTypedAheadGiveOneOneOne) {
    Game g({}); // nothing more comes: a poll or a wait that found no key would end the run
    g.on_board(2);
    for (int k = 0; k < 4; ++k)
        screen::TestDoor::keys(*g.machine).push(Key::character(Enter));
    EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
    // Each die finds its key at the first poll and so stops at 1; the fourth key ends the wait and
    // leaves the buffer empty.
    EXPECT_EQ(g.state->Die1, 1);
    EXPECT_EQ(g.state->Die2, 1);
    EXPECT_EQ(g.state->Die3, 1);
    EXPECT_TRUE(screen::TestDoor::keys(*g.machine).empty());
}

using Picture = std::array<screen::Colour, screen::MaxWidth * screen::MaxHeight>;

// Each time a die's key is taken, is the framebuffer as drawn the one the player sees?
struct ShownAtEachStop final : screen::ReadObserver {
    ShownAtEachStop(const screen::Machine& m, const Picture& picture)
        : machine(m), last_shown(picture) {}
    void blocking_read_starts() override {}
    void key_taken(screen::Statement statement, Key, std::uint64_t) override {
        // The picture is overwritten at each present, so the two are equal only if the pixels
        // drawn by now are those last presented.
        if (statement == screen::Statement::INKEY)
            shown.push_back(machine.framebuffer().pixels == last_shown);
    }
    void line_taken(const screen::Text&) override {}
    const screen::Machine& machine;
    const Picture& last_shown;
    std::vector<bool> shown;
};

TEST(ThrowDice, KeysTypedAheadStopDiceThatHaveBeenShown) {
    test_rig::Rig rig;
    auto last_shown = std::make_unique<Picture>();
    rig.watch.on_present = [&](const screen::Framebuffer& framebuffer) {
        *last_shown = framebuffer.pixels;
    };
    screen::Machine* const machine = rig.machine.get();
    game::GameState* const state = rig.state.get();
    state->PlayerCount = 2;
    state->CurrentPlayer = 1;
    machine->SCREEN(7);
    game::DrawBoard(*machine);
    for (int k = 0; k < 4; ++k)
        screen::TestDoor::keys(*machine).push(Key::character('a'));
    ShownAtEachStop watch(*machine, *last_shown);
    machine->set_observer(&watch);
    game::ThrowDice(*state, *machine);
    // One entry for each die: the key that ends the wait is not taken by INKEY and is not
    // recorded.
    EXPECT_EQ(watch.shown, (std::vector<bool>{true, true, true}));
}

TEST(ThrowDice, TheComputerRollsAndWaitsForAKey) {
    Game g({{Key::character(' ')}});
    g.on_board(3, true);
    g.state->CurrentPlayer = 3;
    ReadRecorder reads(*g.machine);
    g.machine->set_observer(&reads);
    // Stop keys of an earlier human throw stay as they were.
    g.state->StopKey1 = screen::Text("q");

    test_rig::GameRig same_seed;
    same_seed.machine->RANDOMIZE(0);
    // Both generators are seeded alike after the setup, so an extra draw before or between the
    // dice would shift the values expected.
    g.machine->RANDOMIZE(0);
    float want[3];
    for (float& die : want) {
        // An RND of 0.5 gives 0.5 * 6 + 1 = 4. A 7 can come only from rounding up; it is drawn
        // again, which uses up another number of the sequence.
        do {
            die = std::trunc(same_seed.machine->RND() * 6 + 1);
        } while (die == 7);
    }

    EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
    EXPECT_EQ(g.state->Die1, want[0]);
    EXPECT_EQ(g.state->Die2, want[1]);
    EXPECT_EQ(g.state->Die3, want[2]);
    EXPECT_EQ(reads.inkey_keys, 0);
    EXPECT_EQ(reads.input_keys, 1);
    EXPECT_EQ(g.state->StopKey1, "q");
}

TEST(ThrowDice, LeavesThePanelPlain) {
    Game g(Throw(6, 3, 2));
    g.on_board(2);
    EXPECT_EQ(g.run(game::ThrowDice), std::nullopt);
    for (int y = 90; y <= 190; ++y) {
        for (int x = 0; x <= 40; ++x) {
            const bool frame = x == 0 || x == 40 || y == 90 || y == 190;
            ASSERT_EQ(g.machine->framebuffer().at(x, y), frame ? 1 : 3) << x << "," << y;
        }
    }
}

} // namespace

namespace {

// What the stop keys held each time a die's key was taken.
struct StopKeysAtEachKey final : screen::ReadObserver {
    explicit StopKeysAtEachKey(const game::GameState& s) : state(s) {}
    void blocking_read_starts() override {}
    void key_taken(screen::Statement statement, Key, std::uint64_t) override {
        // The observer is called before the throw has stored the new key, so this records what the
        // previous throw left.
        if (statement == screen::Statement::INKEY) seen.push_back(state.StopKey1);
    }
    void line_taken(const screen::Text&) override {}
    const game::GameState& state;
    std::vector<screen::Text> seen;
};

TEST(ThrowDice, AStopKeyStaysUntilItsDieStopsAgain) {
    // Die 1 of the second throw cycles through empty polls before its key comes: the first
    // throw's key must still be there when the new one is taken.
    std::vector<ScriptKey> keys = {Stop('x', 0), Stop('y', 0), Stop('z', 0), {Key::character(' ')},
                                   Stop('q', 3), Stop('r', 0), Stop('s', 0), {Key::character(' ')}};
    Game g(keys);
    g.on_board(2);
    StopKeysAtEachKey watch(*g.state);
    g.machine->set_observer(&watch);
    EXPECT_EQ(g.run([](auto& s, auto& m) {
        game::ThrowDice(s, m);
        game::ThrowDice(s, m);
    }),
              std::nullopt);
    ASSERT_EQ(watch.seen.size(), 6u);
    // Each throw takes three keys by polling, so index 3 is die 1 of the second throw. Clearing
    // the stop key when the die starts to cycle would show up here.
    EXPECT_EQ(watch.seen[3], "x");
    EXPECT_EQ(g.state->StopKey1, "q");
}

} // namespace
