#include "board/board.h"

namespace game {

// TODO(race): the board picture.
void DrawBoard(screen::Machine&) {}

} // namespace game
