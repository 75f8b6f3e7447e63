#include "screen/machine.h"

namespace screen {

// TODO(paint): 4-connected span fill bounded by the border colour.
void Machine::PAINT(float x, float y, int paint, int border) {
    (void)x;
    (void)y;
    (void)border;
    graphics_.colour = ToColour(paint);
}

} // namespace screen
