#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The current player's square for the TrackPosition, into CellX and CellY; above 80 (home)
// the cell is left as it was.
void MapPositionToCell(GameState& state);

// The effects of the square the current player's car has just been drawn on: the rest square
// sets RestPending, the shortcut and setback squares move the car on within the turn.
void ApplySpecialSquare(GameState& state, screen::Machine& machine);

} // namespace game
