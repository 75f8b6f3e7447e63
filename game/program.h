#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The whole run, from the title car to the END after the last "N". Returns only by the
// screen::ProgramEnd that END throws.
void RunProgram(GameState& state, screen::Machine& machine);

// The two halves of the run: the start-up, which reads no key (the title car and the opening
// title), and everything from the title wait on. The whole-game fuzzer starts every input from
// one finished start-up.
void StartUp(GameState& state, screen::Machine& machine);
void PlayGames(GameState& state, screen::Machine& machine);

// The replay question: returns on "T" with the 640x480 screen selected and cleared; ends the
// program on "N".
void AskReplay(GameState& state, screen::Machine& machine);

} // namespace game
