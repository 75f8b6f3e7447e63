#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

// The current player's three dice into the DiceSet, the key wait after the third, and the
// panel cleared again.
void ThrowDice(GameState& state, screen::Machine& machine);
// Die k (1 to 3) of a human player: cycles 1..6 until a key; returns the value the key stopped
// it at and leaves the key in `key`.
float StopDie(screen::Machine& machine, float k, screen::Text& key);
// A die of the computer player: a random whole value 1 to 6.
float RollDie(screen::Machine& machine);
// Die k's box in the dice panel with the value printed in it.
void ShowDie(screen::Machine& machine, float k, float value);
// How long a cycling die shows each value.
void DicePause(screen::Machine& machine);
// The dice panel plain cyan in its blue frame.
void ClearDicePanel(screen::Machine& machine);

} // namespace game
