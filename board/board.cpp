#include "board/board.h"

#include "board/squares.h"

namespace game {

namespace colour = screen::colour;

namespace {

using screen::LineShape;

// A white square outline around its cell, its inside painted `inside`.
void DrawSquare(screen::Machine& machine, float x, float y, int inside) {
    machine.LINE(x - 10, y - 10, x + 10, y + 10, colour::White, LineShape::Box);
    machine.PAINT(x, y, inside, colour::White);
}

} // namespace

void DrawBoard(screen::Machine& machine) {
    // The field; its far corner lies one pixel off the screen and is cut off.
    machine.LINE(0, 0, 320, 200, colour::Green, LineShape::FilledBox);

    // Column by column: the bottom row, the start row, and the inner block with the top row.
    for (float x = 50; x <= 310; x += 20) {
        DrawSquare(machine, x, 160, squares::PlainColour);
        if (x <= 260) DrawSquare(machine, x, 120, squares::PlainColour);
        if (x >= 70) {
            for (float y = 20; y <= 120; y += 20)
                DrawSquare(machine, x, y, squares::PlainColour);
        }
    }

    // The left link up to the top row, with the rest square.
    machine.LINE(40, 30, 60, 50, colour::White, LineShape::Box);
    machine.PAINT(50, 40, squares::PlainColour, colour::White);
    machine.LINE(40, 30, 60, 10, colour::White, LineShape::Box);
    machine.PAINT(50, 20, squares::PlainColour, colour::White);
    const Cell rest = squares::Rest.cell;
    machine.LINE(rest.x - 10, rest.y + 10, rest.x + 10, rest.y - 10, colour::White, LineShape::Box);
    machine.PAINT(rest.x, rest.y, squares::Rest.colour, colour::White);

    // Row y 40 and column x 290 are not track: back to the field, all but the shared borders.
    machine.LINE(61, 31, 299, 49, colour::Green, LineShape::FilledBox);
    machine.LINE(281, 31, 299, 149, colour::Green, LineShape::FilledBox);

    // The square that joins the right column to the bottom row.
    machine.LINE(300, 150, 320, 130, colour::White, LineShape::Box);
    machine.PAINT(310, 140, squares::PlainColour, colour::White);

    // The dice panel, its white frame then turned blue.
    machine.LINE(0, 190, 40, 90, colour::White, LineShape::Box);
    machine.PAINT(10, 120, colour::Cyan, colour::White);
    machine.LINE(40, 90, 0, 190, colour::Blue, LineShape::Box);

    // The walls that make the squares one corridor.
    machine.DRAW("C1 BM40,110 R220 U40 L160");
    machine.DRAW("C1 BM40,170 R280 U160 L280 D60 R20 D40");
    machine.DRAW("C1 BM240,90 L160 U40 L20 U20 R240 D120 L260 U20 R240 U80 L200");

    // The shortcut and setback squares.
    for (const SpecialSquare& s : {squares::Shortcut, squares::Setback})
        machine.LINE(s.x1, s.y1, s.x2, s.y2, s.colour, LineShape::FilledBox);
}

} // namespace game
