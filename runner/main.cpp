// dice-race-replay: the game without a window, played from a key script.
// TODO(runner): the whole contract (script parser, trace, shots, final, wav, options).
#include "game/game_state.h"
#include "game/program.h"
#include "screen/headless.h"
#include "screen/machine.h"

#include <memory>
#include <vector>

int main() {
    std::vector<screen::ScriptKey> script;
    screen::HeadlessBackend backend(script, 10000);
    auto machine = std::make_unique<screen::Machine>(backend);
    auto state = std::make_unique<game::GameState>();
    machine->fix_seed(0);
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd&) {
    }
    return 0;
}
