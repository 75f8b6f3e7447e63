#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The whole run, from the title car to the END after the last "N". Returns only by the
// screen::ProgramEnd that END throws.
void RunProgram(GameState& state, screen::Machine& machine);

// The replay question: returns on "T" with the 640x480 screen selected and cleared; ends the
// program on "N".
void AskReplay(screen::Machine& machine);

} // namespace game
