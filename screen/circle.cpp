#include "screen/machine.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace screen {

namespace {

struct Angle {
    double radians = 0;
    bool radius_line = false; // a negative angle also draws the radius to its end
};

Angle ToAngle(float value) {
    if (!std::isfinite(value)) return {0, value < 0};
    return {std::fabs(static_cast<double>(value)), value < 0};
}

} // namespace

// An arc's ends are the ring's pixels nearest the start and end angles, and every pixel of the
// ring counterclockwise between them is drawn, both ends included. The other reading, keeping
// only the pixels whose own angle lies between start and end, loses the pixel next to where an
// angle falls just short of a ring pixel: the bowls of the title's P and R, which end at 1.5
// just short of the top of their stems, would then stop one pixel short, and their fills would
// run out over the whole screen.
void Machine::CIRCLE(float x, float y, float radius, int colour, CircleArc arc) {
    const Point centre{ToPixel(x), ToPixel(y)};
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    graphics_.use_point(centre);
    if (std::isnan(radius)) return;
    const std::int64_t r = ToPixel(radius);
    if (r < 0) return;

    // Aspect up to 1 squeezes the vertical offsets, above 1 the horizontal ones. The factor is
    // taken to the nearest 1/256 before it scales: the default 213/256 is exact, and for the
    // title's 1.5 (170.67/256) every offset up to its radius of 30 comes out as unrounded.
    RingScale scale{256, ModeOf(screen()).aspect};
    if (arc.aspect && *arc.aspect > 0 && std::isfinite(*arc.aspect)) {
        const double aspect = *arc.aspect;
        scale.y = 256;
        if (aspect <= 1)
            scale.y = std::llround(256 * aspect);
        else
            scale.x = std::llround(256 / aspect);
    }
    std::optional<RingArc> part;
    if (arc.start || arc.end) {
        Angle start, end{2 * std::numbers::pi, false};
        if (arc.start) start = ToAngle(*arc.start);
        if (arc.end) end = ToAngle(*arc.end);
        part = RingArc{start.radians, end.radians, start.radius_line, end.radius_line};
    }
    canvas_.painter.ring(centre, r, scale, part, c);
}

} // namespace screen
