#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The race: returns when a car has passed home, with CurrentPlayer the winner.
void PlayTurns(GameState& state, screen::Machine& machine);
// The current player's turn; true when the car passed home.
bool PlayTurn(GameState& state, screen::Machine& machine);
// After the throw, for a car not yet on the board: a 6 puts it on the start square.
void EnterBoard(GameState& state, screen::Machine& machine);
// After the throw, for a car on the board: moves it by the dice; true when it passed home.
bool MoveCar(GameState& state, screen::Machine& machine);

} // namespace game
