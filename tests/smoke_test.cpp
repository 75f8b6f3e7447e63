#include "game/game_state.h"
#include "game/program.h"
#include "screen/headless.h"
#include "screen/machine.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using screen::Key;
using screen::ScriptKey;

TEST(Program, EndsOnNAtTheReplayQuestion) {
    std::vector<ScriptKey> script = {{Key::character(' ')}, {Key::character('x')},
                                     {Key::character('n')}};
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
}

} // namespace
