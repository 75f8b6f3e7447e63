#include "board/car_token.h"

#include "board/squares.h"

#include <string_view>

namespace game {

namespace colour = screen::colour;

namespace {

using screen::LineShape;

// The side view of the car, started below the back of the cabin; its last stroke runs back
// along the bottom past the start and closes the outline.
constexpr std::string_view CarOutline = "L3 U2 R5 E2 R4 F2 R5 D2 L16";

// The car's outline and body in `body`, then its two wheels in `wheels`, for the cell (x, y).
void DrawCar(screen::Machine& machine, float x, float y, int body, int wheels) {
    machine.PSET(x - 6, y + 2, body);
    machine.DRAW(CarOutline);
    machine.PAINT(x, y, body, body);
    machine.CIRCLE(x - 4, y + 2, 1, wheels);
    machine.PAINT(x - 4, y + 2, wheels, wheels);
    machine.CIRCLE(x + 4, y + 2, 1, wheels);
    machine.PAINT(x + 4, y + 2, wheels, wheels);
}

} // namespace

void DrawCarToken(const GameState& state, screen::Machine& machine, float player) {
    const int n = Slot(player);
    DrawCar(machine, state.PlayerTable.CellX[n], state.PlayerTable.CellY[n], PlayerColour(player),
            colour::Black);
}

void EraseCarToken(const GameState& state, screen::Machine& machine, float player) {
    const int n = Slot(player);
    const float x = state.PlayerTable.CellX[n];
    const float y = state.PlayerTable.CellY[n];
    DrawCar(machine, x, y, squares::PlainColour, squares::PlainColour);
    // On a special square the cyan shape is covered by the square's own colour, and with it
    // every other car standing there.
    for (const SpecialSquare& s : squares::Special) {
        if (IsAt(s.cell, x, y))
            machine.LINE(s.x1, s.y1, s.x2, s.y2, s.colour, LineShape::FilledBox);
    }
}

void DrawCarAtHome(screen::Machine& machine, float player) {
    DrawCar(machine, squares::Home.x, squares::Home.y, PlayerColour(player), colour::Black);
}

} // namespace game
