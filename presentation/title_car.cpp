#include "presentation/presentation.h"

namespace game {

namespace colour = screen::colour;

// The big car is drawn once, captured and cleared away at once: only the celebration shows it.
void BuildTitleCar(GameState& state, screen::Machine& m) {
    m.SCREEN(12);

    // The body: hull and cabin in one outline, filled solid.
    m.PSET(94, 132, colour::Yellow);
    m.DRAW("S50 L3 U2 R5 E2 R4 F2 R5 D2 L16");
    m.PAINT(280, 128, colour::Yellow, colour::Yellow);

    // Left window. Its scale of 25 stays in force for the right window's script, whose fill seed
    // lies inside the window only at that scale.
    m.PSET(127, 106, colour::White);
    m.DRAW("S25 R6 U3 L3 G3");
    m.PAINT(132, 103, colour::Black, colour::White);

    // Right window.
    m.PSET(172, 106, colour::White);
    m.DRAW("R6 H3 L3 D3");
    m.PAINT(187, 102, colour::Black, colour::White);

    // The wheels: a green fill bounded only by its own circle paints over the body, then the hub.
    m.CIRCLE(120, 132, 15, colour::Green);
    m.PAINT(134, 132, colour::Green, colour::Green);
    m.CIRCLE(120, 132, 1, colour::Black);
    m.CIRCLE(220, 132, 15, colour::Green);
    m.PAINT(234, 132, colour::Green, colour::Green);
    m.CIRCLE(220, 132, 1, colour::Black);

    m.GET(285, 147, 55, 80, state.TitleCar);
    m.CLS();
}

} // namespace game
