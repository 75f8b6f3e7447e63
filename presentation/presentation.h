#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

void BuildTitleCar(GameState& state, screen::Machine& machine);
void PlayOpeningTitle(GameState& state, screen::Machine& machine);
void CelebrateWinner(GameState& state, screen::Machine& machine);

} // namespace game
