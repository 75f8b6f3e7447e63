#include "turns/turns.h"

namespace game {

// TODO(race): the turn sequence.
void PlayTurns(GameState& state, screen::Machine& machine) {
    state.CurrentPlayer = 1;
    machine.CLS();
}

} // namespace game
