// dice-race: the game in a window.
#include "game/game_state.h"
#include "game/program.h"
#include "screen/machine.h"
#include "window/sdl_backend.h"

#include <memory>

int main() {
    auto backend = window::SdlBackend::Open();
    if (!backend) return 1;
    // The machine and the game state are large and live for the whole run.
    auto machine = std::make_unique<screen::Machine>(*backend);
    auto state = std::make_unique<game::GameState>();
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd&) {
    }
    return 0;
}
