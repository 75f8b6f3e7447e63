#pragma once

#include "screen/machine.h"

namespace game {

// The whole board on the freshly selected 320x200 screen: the field, the 81 squares with the
// three special ones, the walls of the corridor and the dice panel.
void DrawBoard(screen::Machine& machine);

} // namespace game
