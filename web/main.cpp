// dice-race in a web page.
#include "game/game_state.h"
#include "game/program.h"
#include "screen/machine.h"
#include "web/web_backend.h"

#include <memory>

int main() {
    if (web::WebBackend::PageSeedRefused()) return 2; // the page has said why
    // The backend, the machine and the game state are large and live for the whole run.
    auto backend = std::make_unique<web::WebBackend>();
    for (;;) {
        auto machine = std::make_unique<screen::Machine>(*backend);
        auto state = std::make_unique<game::GameState>();
        state->Observer = &backend->observer();
        if (const auto seed = web::WebBackend::PageSeed()) machine->fix_seed(*seed);
        try {
            game::RunProgram(*state, *machine);
        } catch (const screen::ProgramEnd&) {
            // END: the page keeps the last picture and says that the game is over.
        }
        // The page offers a new run, from the title, on a machine as new.
        backend->finish();
        backend->wait_for_new_run();
    }
}
