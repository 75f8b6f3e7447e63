// Floods of keys: a typed line far longer than any answer, and far more keys typed ahead than
// the buffer holds. Each is met calmly: the line keeps its first 255 bytes, the buffer its
// first 4096 keys, and the game goes on by its rules.
#include "game/program.h"
#include "headless/headless_backend.h"
#include "runner/key_script.h"
#include "screen/machine.h"
#include "soak/race_watch.h"
#include "soak/soak_player.h"
#include "tests/fake_backend.h"
#include "tests/rig.h"
#include "tests/test_door.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using headless::ScriptKey;
using screen::Key;

std::vector<ScriptKey> Parse(const std::string& script) {
    std::vector<ScriptKey> keys;
    runner::ScriptError error;
    EXPECT_TRUE(runner::ParseKeyScript(script, keys, error)) << error.message;
    return keys;
}

// Notes each line LINE INPUT takes, the RaceWatch's checks riding along.
struct Lines final : screen::ReadObserver {
    explicit Lines(soak::RaceWatch& w) : watch(w) {}
    void blocking_read_starts() override {}
    void key_taken(screen::Statement s, Key k, std::uint64_t polls) override {
        watch.key_taken(s, k, polls);
    }
    void line_taken(const screen::Text& line) override {
        lines.emplace_back(line.view());
        watch.line_taken(line);
    }
    soak::RaceWatch& watch;
    std::vector<std::string> lines;
};

TEST(Floods, AHundredThousandKeyLineKeepsItsFirst255BytesAndTheGameGoesOn) {
    // A count of 100,000 nines (infinite, so asked again), then a name of 100,000 letters (too
    // long: the notice and its key), then two proper names and on to the board.
    const std::string script = "xN" + std::string(100000, '9') + "{Enter}2{Enter}" +
                               std::string(100000, 'a') + "{Enter}kANA{Enter}JONAS{Enter}";
    const auto keys = Parse(script);
    test_rig::Rig rig(keys);
    screen::Machine* const machine = rig.machine.get();
    game::GameState* const state = rig.state.get();
    soak::RaceWatch watch(*state, *machine);
    Lines lines(watch);
    machine->set_observer(&lines);
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, screen::ProgramEnd::Why::PollLimit); // at the first die
    }
    ASSERT_EQ(lines.lines.size(), 5u);
    EXPECT_EQ(lines.lines[0], std::string(255, '9'));
    EXPECT_EQ(lines.lines[1], "2");
    EXPECT_EQ(lines.lines[2], std::string(255, 'a'));
    EXPECT_EQ(state->PlayerTable.PlayerName[1], "ANA");
    EXPECT_EQ(state->PlayerTable.PlayerName[2], "JONAS");
    EXPECT_EQ(state->PlayerCount, 2);
    EXPECT_EQ(machine->framebuffer().mode, 7);
    EXPECT_EQ(watch.fault(), "");
}

TEST(Floods, AHundredThousandKeysTypedAheadFillTheBufferAndTheRestAreDropped) {
    // The title key, the setup, then throws and key waits without end: more than enough keys
    // for several games, replays (T) and all, far beyond what the buffer holds.
    std::string script = "xn2{Enter}A{Enter}B{Enter}";
    for (int i = 0; i < 14300; ++i)
        script += "{Enter} 5{Enter}x{Enter}t";
    const auto keys = Parse(script);
    ASSERT_GE(keys.size(), 100000u);
    // Everything typed at once, as a window hands over a burst: the buffer takes what it holds.
    test_rig::FakeBackend backend;
    for (const ScriptKey& key : keys)
        backend.type_at_poll.push_back(key.key);
    backend.end_when_nothing_to_type = true;
    auto machine = std::make_unique<screen::Machine>(backend);
    auto state = std::make_unique<game::GameState>();
    soak::RaceWatch watch(*state, *machine);
    machine->set_observer(&watch);
    try {
        game::RunProgram(*state, *machine);
        FAIL() << "the program ends when the keys are used up";
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, screen::ProgramEnd::Why::KeysUsedUp);
    }
    EXPECT_EQ(backend.typed, static_cast<int>(screen::KeyQueue::Capacity));
    EXPECT_TRUE(screen::TestDoor::keys(*machine).empty());
    EXPECT_EQ(watch.fault(), "");
    EXPECT_GE(watch.races_started(), 1);
}

TEST(Floods, TheTypeAheadBufferKeepsTheFirstKeysInOrder) {
    headless::HeadlessBackend backend({}, 0);
    screen::Machine machine(backend);
    int accepted = 0;
    for (int i = 0; i < 100000; ++i)
        accepted +=
            screen::TestDoor::keys(machine).push(Key::character(static_cast<std::uint8_t>(i % 251)))
                ? 1
                : 0;
    EXPECT_EQ(accepted, 4096);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(machine.INKEY(), screen::Text(std::string(1, static_cast<char>(i % 251))));
    EXPECT_THROW(machine.INKEY(), screen::ProgramEnd); // poll limit 0: the run stops
}

// A short soak in every test run; tools/ci-extra.sh plays a thousand games.
TEST(Soak, FiftyRandomGamesKeepEveryRule) {
    int games = 0;
    for (std::uint64_t run = 0; games < 50; ++run) {
        const soak::RunReport report = soak::PlayRun(1 + static_cast<int>(run % 3), 4242 + run);
        ASSERT_EQ(report.fault, "") << "replay: dice-race-replay --seed " << report.seed
                                    << " --type '" << report.script << "'";
        games += report.games;
    }
}

} // namespace
