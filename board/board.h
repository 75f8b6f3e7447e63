#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

void DrawBoard(screen::Machine& machine);

} // namespace game
