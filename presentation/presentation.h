#pragma once

#include "game/game_state.h"
#include "screen/machine.h"

namespace game {

void BuildTitleCar(GameState& state, screen::Machine& machine);
void PlayOpeningTitle(GameState& state, screen::Machine& machine);
void CelebrateWinner(GameState& state, screen::Machine& machine);

// The three lines of the opening title, each drawn at its offset over whatever the screen shows.
void DrawPresenterLine(float v, screen::Machine& machine);
void DrawPresentsWord(float w, screen::Machine& machine);
void DrawTitleWord(float u, screen::Machine& machine);

// The title word's place on the screen, for whoever checks it: cell origins on the baseline.
inline constexpr float TitleCells[9] = {10, 60, 110, 190, 270, 345, 405, 485, 535};
inline constexpr float TitleBaseline = 365;

} // namespace game
