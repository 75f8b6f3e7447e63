#include "game/program.h"
#include "tests/race_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using headless::ScriptKey;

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
    EXPECT_EQ(rig.framebuffer().mode, 7);
    EXPECT_EQ(rig.state->CurrentPlayer, 1);
    EXPECT_EQ(rig.state->PlayerTable.TrackPosition[1], 90);
    EXPECT_EQ(rig.state->PlayerTable.TrackPosition[2], 80);
    EXPECT_TRUE(rig.backend.script_used_up());
}

// Each time the machine shows its screen, the rows it says were drawn on hold every change since
// the last time: the window compares and scales those rows only. A whole game draws with every
// figure the game has (text, scrolling, lines, boxes, circles, fills, pictures, mode switches).
TEST(Program, EveryChangeLiesInTheRowsNotedAsDrawn) {
    std::vector<ScriptKey> script = race_test::WholeGame();
    race_test::Append(script, race_test::Keys(" xn"));
    test_rig::Rig rig(script, 100);
    auto before = std::make_unique<screen::Framebuffer>();
    int shown = 0, outside = 0;
    rig.watch.on_present = [&](const screen::Framebuffer& now) {
        ++shown;
        const bool same_size = now.width == before->width && now.height == before->height;
        for (int y = 0; y < now.height; ++y) {
            const bool noted = y >= now.drawn.top && y <= now.drawn.bottom;
            if (!noted &&
                (!same_size || !std::equal(now.row(y), now.row(y) + now.width, before->row(y))))
                ++outside;
        }
        *before = now;
    };
    EXPECT_THROW(game::RunProgram(*rig.state, *rig.machine), screen::ProgramEnd);
    EXPECT_GT(shown, 1000);
    EXPECT_EQ(outside, 0);
}

} // namespace
