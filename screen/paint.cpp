/*
 * Turns PAINT's coordinates and colour numbers into pixels and colours, then floods from that
 * seed.
 */
#include "screen/machine.h"

namespace screen {

void Machine::PAINT(float x, float y, int paint, int border) {
    const Point seed{ToPixel(x), ToPixel(y)};
    const Colour p = ToColour(paint);
    graphics_.colour = p;
    graphics_.use_point(seed);
    canvas_.painter.span_fill(seed, p, ToColour(border));
}

} // namespace screen
