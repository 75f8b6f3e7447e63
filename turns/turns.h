#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The race: returns when a car has passed home, with CurrentPlayer the winner.
void PlayTurns(GameState& state, screen::Machine& machine);

} // namespace game
