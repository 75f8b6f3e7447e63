#include "screen/machine.h"

namespace screen {

// TODO(play): the music language and the square wave.
void Machine::PLAY(std::string_view music) { (void)music; }

} // namespace screen
