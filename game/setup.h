/*
 * Declares the steps that prepare each game; SetUpGame runs the other four in the order they are
 * declared here.
 */
#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

void SetUpGame(GameState& state, screen::Machine& machine);
void AskComputerPlayer(GameState& state, screen::Machine& machine);
void AskPlayerCount(GameState& state, screen::Machine& machine);
void AskPlayerNames(GameState& state, screen::Machine& machine);
void AddComputerPlayer(GameState& state, screen::Machine& machine);

} // namespace game
