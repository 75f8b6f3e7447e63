// dice-race: the game in a window.
#include "game/game_state.h"
#include "game/program.h"
#include "game/version.h"
#include "screen/machine.h"
#include "window/desktop.h"
#include "window/sdl_backend.h"
#include "window/title_icon.h"

// SDL's header, for the system whose programs start elsewhere than main().
#include <SDL.h>
#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    window::UseStartingConsole();
    // The game takes no command line; --version alone says which game this is.
    if (argc > 1) {
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::cout << "dice-race " << game::Version << '\n';
            return 0;
        }
        std::cerr << "dice-race: takes no arguments (only --version)\n";
        return 2;
    }
    auto backend = window::SdlBackend::open();
    if (!backend) return 1;
    backend->set_icon(window::TitleIcon(), window::TitleIconSize, window::TitleIconSize);
    // The machine and the game state are large and live for the whole run.
    auto machine = std::make_unique<screen::Machine>(*backend);
    auto state = std::make_unique<game::GameState>();
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd&) {
        // END, or the window closed (a signal closes it too): both end the run as asked.
    }
    return 0;
}
