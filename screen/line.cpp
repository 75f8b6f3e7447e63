/*
 * Rounds both ends to pixels, updates the shared colour and current point, then has the painter
 * draw the chosen shape.
 */
#include "screen/machine.h"

namespace screen {

void Machine::LINE(float x1, float y1, float x2, float y2, int colour, LineShape shape) {
    const Point a{ToPixel(x1), ToPixel(y1)}, b{ToPixel(x2), ToPixel(y2)};
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    // Whatever the shape, b becomes the current point, so a following DRAW starts from there.
    graphics_.use_point(b);

    switch (shape) {
    case LineShape::Line:
        canvas_.painter.line(a, b, c);
        return;
    case LineShape::FilledBox:
        canvas_.painter.fill(Rect::Spanning(a, b), c);
        return;
    case LineShape::Box:
        canvas_.painter.line(a, {b.x, a.y}, c);
        canvas_.painter.line({a.x, b.y}, b, c);
        canvas_.painter.line(a, {a.x, b.y}, c);
        canvas_.painter.line({b.x, a.y}, b, c);
        return;
    }
}

} // namespace screen
