#include "screen/machine.h"

namespace screen {

// TODO(circle): midpoint rule, aspect, arcs and radius lines.
void Machine::CIRCLE(float x, float y, float radius, int colour, CircleArc arc) {
    (void)radius;
    (void)arc;
    PSET(x, y, colour);
}

} // namespace screen
