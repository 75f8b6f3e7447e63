#include "board/track.h"

#include "board/car_token.h"
#include "board/squares.h"

namespace game {

void MapPositionToCell(GameState& state) {
    const int n = Slot(state.CurrentPlayer);
    const float p = state.PlayerTable.TrackPosition[n];
    float& x = state.PlayerTable.CellX[n];
    float& y = state.PlayerTable.CellY[n];

    // Every rule is tested on its own; for a whole position at most one holds.
    if (p < 12) { // the start row, eastwards
        x = 20 * p + 50;
        y = 120;
    }
    if (11 < p && p < 15) { // up column x 270
        x = 270;
        y = 180 - (20 * p - 160);
    }
    if (14 < p && p < 24) { // row y 60, westwards
        x = 320 - (20 * p - 230);
        y = 60;
    }
    if (23 < p && p < 33) { // row y 80, eastwards
        x = 20 * p - 390;
        y = 80;
    }
    if (32 < p && p < 43) { // row y 100, westwards
        x = 320 - (20 * p - 590);
        y = 100;
    }
    if (p == 43) {
        x = 70;
        y = 80;
    }
    if (p == 44) {
        x = 70;
        y = 60;
    }
    if (p == squares::Rest.position) {
        x = squares::Rest.cell.x;
        y = squares::Rest.cell.y;
    }
    if (p == 46) {
        x = 50;
        y = 40;
    }
    if (46 < p && p < 61) { // the top row, eastwards
        x = 20 * p - 890;
        y = 20;
    }
    if (60 < p && p < 68) { // down the right column
        x = 310;
        y = 20 * p - 1180;
    }
    if (67 < p && p < 81) { // the bottom row, westwards to the last square
        x = 320 - (20 * p - 1330);
        y = 160;
    }
}

namespace {

// The car leaves the special square it was just drawn on for its new position, unscored.
// Both targets lie short of home and on plain squares, so a jump never ends the
// race and never leads to a second jump.
// NOLINTNEXTLINE(misc-no-recursion): it recurses once at most, as said above.
void Jump(GameState& state, screen::Machine& machine) {
    EraseCarToken(state, machine, state.CurrentPlayer);
    MapPositionToCell(state);
    DrawCarToken(state, machine, state.CurrentPlayer);
    ApplySpecialSquare(state, machine);
}

} // namespace

// NOLINTNEXTLINE(misc-no-recursion): a jump applies its new square once, and that is plain.
void ApplySpecialSquare(GameState& state, screen::Machine& machine) {
    const int n = Slot(state.CurrentPlayer);
    const float x = state.PlayerTable.CellX[n];
    const float y = state.PlayerTable.CellY[n];

    if (IsAt(squares::Rest.cell, x, y) && state.PlayerTable.RestServed[n] == 0) {
        state.PlayerTable.RestPending[n] = 1;
        state.Observer->square_acts(SquareEffect::Rest, static_cast<int>(squares::Rest.position));
    }
    for (const SpecialSquare& s : {squares::Shortcut, squares::Setback}) {
        if (IsAt(s.cell, x, y)) {
            state.PlayerTable.TrackPosition[n] = s.jump_to;
            state.Observer->square_acts(IsAt(squares::Shortcut.cell, x, y) ? SquareEffect::Shortcut
                                                                           : SquareEffect::Setback,
                                        static_cast<int>(s.jump_to));
            Jump(state, machine);
            return;
        }
    }
}

} // namespace game
