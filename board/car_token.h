#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The colour of a player's car and name: players 1 to 10 draw in colours 4 to 13.
inline int PlayerColour(float player) {
    return screen::colour::Red - 1 + Slot(player);
}

// The player's car on the player's cell.
void DrawCarToken(const GameState& state, screen::Machine& machine, float player);
// Paints the car over in the squares' cyan and gives a special square its own colour back.
void EraseCarToken(const GameState& state, screen::Machine& machine, float player);
// The car at the home cell in the dice panel; the player's cell is left as it was.
void DrawCarAtHome(screen::Machine& machine, float player);

} // namespace game
