#include "presentation/presentation.h"

namespace game {

// TODO(presentation): the title car.
void BuildTitleCar(GameState&, screen::Machine& machine) { machine.SCREEN(12); }

} // namespace game
