#include "game/pace.h"
#include "presentation/presentation.h"
#include "screen/text/cp775.h"

#include <cmath>

namespace game {

namespace {

// One burst of the fireworks: a disc of radius c at a random place in the sky, in a random
// colour that is never black and never white. The three draws keep this order.
void FireBurst(screen::Machine& m, float c) {
    const float x = std::floor(m.RND() * 605.0f + 15.0f);
    const float y = std::floor(m.RND() * 165.0f + 15.0f);
    const float k = std::floor(m.RND() * 14.0f + 1.0f);
    const int colour = static_cast<int>(k);
    m.CIRCLE(x, y, c, colour);
    m.PAINT(x, y, colour, colour);
}

} // namespace

void CelebrateWinner(GameState& state, screen::Machine& m) {
    m.SCREEN(12);

    // The drive: the picture's black left column covers its own trail.
    for (float x = 1; x <= 200; x += 1) {
        m.LINE(0, 480, 620, 368, screen::colour::Green, screen::LineShape::FilledBox);
        m.PUT(x, 300, state.TitleCar);
        m.frame(pace::DriveRate);
    }

    m.PLAY("EFC");

    // The fireworks, until a key is found waiting.
    float c = 1;
    for (;;) {
        if (c == 16) c = 1;
        for (int burst = 1; burst <= 5; ++burst)
            FireBurst(m, c);
        m.COLOR(static_cast<int>(c));
        m.LOCATE(15, 35);
        m.PRINT(screen::Cp775("LAIMĖJO "), screen::PrintEnd::Stay);
        m.PRINT(state.PlayerTable.PlayerName[Slot(state.CurrentPlayer)], screen::PrintEnd::Stay);
        m.PRINT("!");
        m.frame(pace::FireworksRate); // shown and held before the keyboard is looked at
        if (!m.INKEY().empty()) return;
        c = c + 1;
    }
}

} // namespace game
