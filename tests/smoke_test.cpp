#include "game/program.h"
#include "screen/text/encoding.h"
#include "tests/race_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using screen::ScriptKey;

TEST(Program, EndsOnNAtTheReplayQuestion) {
    // A whole game, the celebration's key, then the replay question.
    std::vector<ScriptKey> script = race_test::WholeGame();
    race_test::Append(script, race_test::Keys(" xn"));
    test_rig::Rig rig(script, 100);
    try {
        game::RunProgram(*rig.state, *rig.machine);
        FAIL() << "the program must end by END";
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, screen::ProgramEnd::Why::End);
    }
    EXPECT_EQ(rig.screen().mode, 7);
    EXPECT_EQ(rig.state->CurrentPlayer, 1);
    EXPECT_EQ(rig.state->PlayerTable.TrackPosition[1], 90);
    EXPECT_EQ(rig.state->PlayerTable.TrackPosition[2], 80);
    EXPECT_TRUE(rig.backend.script_used_up());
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
