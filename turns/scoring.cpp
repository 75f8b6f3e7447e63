#include "turns/scoring.h"

namespace game {

void ScoreDice(GameState& state) {
    float& position = state.PlayerTable.TrackPosition[Slot(state.CurrentPlayer)];
    const float d1 = state.Die1, d2 = state.Die2, d3 = state.Die3;
    const bool triple = d1 == d2 && d2 == d3;

    // A triple counts as a whole, and three 1s or three 5s count most.
    if (triple && (d1 == 1 || d1 == 5)) {
        position += 10;
    } else if (triple) {
        position += 6;
    } else {
        if (d1 == 1) position += 2;
        if (d2 == 1) position += 2;
        if (d3 == 1) position += 2;
        if (d1 == 5) position += 1;
        if (d2 == 5) position += 1;
        if (d3 == 5) position += 1;
    }
}

} // namespace game
