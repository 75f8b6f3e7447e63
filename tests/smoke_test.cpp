#include "game/game_state.h"
#include "game/program.h"
#include "screen/encoding.h"
#include "screen/headless.h"
#include "screen/machine.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using screen::Key;
using screen::ScriptKey;

TEST(Program, EndsOnNAtTheReplayQuestion) {
    // The title key, two players, each entering on a 6 and then moving ten a turn (three 1s)
    // until player 1 passes home from 80; the celebration's key, then the replay question.
    std::vector<ScriptKey> script;
    for (char ch : std::string_view(" n2\rA\rB\r"))
        script.push_back({Key::character(ch)});
    const auto add_throw = [&script](std::uint64_t first_die_wait) {
        script.push_back({Key::character(' '), first_die_wait});
        for (int key = 0; key < 3; ++key)
            script.push_back({Key::character(' ')});
    };
    add_throw(5);
    add_throw(5);
    for (int turn = 0; turn < 17; ++turn)
        add_throw(0);
    for (char ch : std::string_view(" xn"))
        script.push_back({Key::character(ch)});
    screen::HeadlessBackend backend(script, 100);
    auto machine = std::make_unique<screen::Machine>(backend);
    auto state = std::make_unique<game::GameState>();
    try {
        game::RunProgram(*state, *machine);
        FAIL() << "the program must end by END";
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, screen::ProgramEnd::Why::End);
    }
    EXPECT_EQ(machine->screen().mode, 7);
    EXPECT_EQ(state->CurrentPlayer, 1);
    EXPECT_EQ(state->PlayerTable.TrackPosition[1], 90);
    EXPECT_EQ(state->PlayerTable.TrackPosition[2], 80);
    EXPECT_TRUE(backend.script_used_up());
}

} // namespace

namespace {
TEST(Encoding, LithuanianLettersRoundTrip) {
    const std::string bytes = screen::Utf8ToCp775("DAR ŽAISITE ąčęėįšųūž");
    EXPECT_EQ(bytes.size(), 21u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0xCF); // Ž
    EXPECT_EQ(screen::Cp775ToUtf8(bytes), "DAR ŽAISITE ąčęėįšųūž");
    EXPECT_EQ(screen::Utf8ToCp775("a\xC3\x28z€"), "a(z"); // malformed and unknown are left out
}
} // namespace
