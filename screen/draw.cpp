#include "screen/machine.h"

namespace screen {

// TODO(draw): the DRAW language.
void Machine::DRAW(std::string_view script) { (void)script; }

} // namespace screen
