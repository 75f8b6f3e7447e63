#include "presentation/presentation.h"

namespace game {

// TODO(presentation): the opening title.
void PlayOpeningTitle(GameState&, screen::Machine&) {}

} // namespace game
