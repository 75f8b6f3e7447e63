#include "presentation/presentation.h"

namespace game {

// TODO(presentation): the winner celebration.
void CelebrateWinner(GameState&, screen::Machine& machine) {
    machine.SCREEN(12);
    while (machine.INKEY().empty()) machine.frame(30);
}

} // namespace game
