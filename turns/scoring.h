#pragma once

#include "game/game_state.h"

namespace game {

// The move of the DiceSet, 0 to 10, added to the current player's TrackPosition.
void ScoreDice(GameState& state);

} // namespace game
