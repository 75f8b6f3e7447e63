#include "screen/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace screen {

// A line runs from its left end. Pixel j along the longer axis (j = 0 .. long) is offset
// floor(j * short / long + 3/4) along the shorter one, stepping toward the other end. The 3/4
// is kept exactly: the slanted strokes of the title lettering come out as drawn only with it.
// Only the stretch of j that falls on the screen is walked, so far-off ends cost nothing.
void Machine::draw_line(int x1, int y1, int x2, int y2, Colour colour) {
    dirty_ = true; // even when all of it is off the screen, as a shown frame counts on
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t dx = std::int64_t{x2} - x1; // >= 0
    const std::int64_t dy = std::int64_t{y2} - y1;
    const std::int64_t ady = std::llabs(dy);
    const bool x_major = dx >= ady;
    const std::int64_t along = x_major ? dx : ady;
    const std::int64_t across = x_major ? ady : dx;
    const int step_y = dy < 0 ? -1 : 1;

    // The range of j that can land on the screen along the longer axis.
    std::int64_t first = 0, last = along;
    // The offsets along the shorter axis that land on the screen.
    std::int64_t low, high;
    if (x_major) {
        first = std::max<std::int64_t>(first, -std::int64_t{x1});
        last = std::min<std::int64_t>(last, std::int64_t{screen_.width} - 1 - x1);
        low = step_y > 0 ? -std::int64_t{y1} : std::int64_t{y1} - (screen_.height - 1);
        high = step_y > 0 ? std::int64_t{screen_.height} - 1 - y1 : std::int64_t{y1};
    } else {
        if (step_y > 0) {
            first = std::max<std::int64_t>(first, -std::int64_t{y1});
            last = std::min<std::int64_t>(last, std::int64_t{screen_.height} - 1 - y1);
        } else {
            first = std::max<std::int64_t>(first, std::int64_t{y1} - (screen_.height - 1));
            last = std::min<std::int64_t>(last, std::int64_t{y1});
        }
        low = -std::int64_t{x1};
        high = std::int64_t{screen_.width} - 1 - x1;
    }
    if (high < 0) return;
    // The offset is 4·j·across + 3·along over 4·along, rounded down, and never falls: the j
    // that keep it within [low, high] are one stretch, found by solving for j. A line that
    // runs beside the screen then costs nothing.
    const std::int64_t step = 4 * across, whole = 4 * along;
    if (along > 0 && across == 0) {
        if (low > 0) return; // the offset stays 0
    } else if (across > 0) {
        if (low > 0) first = std::max(first, (whole * low - 3 * along + step - 1) / step);
        last = std::min(last, (whole * (high + 1) - 3 * along - 1) / step);
    }
    if (first > last) return;

    // The offset and what is left over, carried from one j to the next without dividing.
    std::int64_t offset = 0, rest = 0, last_offset = 0;
    if (along > 0) {
        const std::int64_t numerator = step * first + 3 * along;
        offset = numerator / whole;
        rest = numerator % whole;
        last_offset = (step * last + 3 * along) / whole;
    }
    // The offset never falls, so both ends on the screen put every pixel between on it.
    if (offset < low || last_offset > high) return; // cannot happen: the stretch was solved so
    const std::int64_t width = screen_.width;
    // Where pixel j lies in the screen, and how that moves with j and with the offset.
    std::int64_t at, along_step, across_step;
    if (x_major) {
        at = (y1 + step_y * offset) * width + x1 + first;
        along_step = 1;
        across_step = step_y * width;
    } else {
        at = (y1 + step_y * first) * width + x1 + offset;
        along_step = step_y * width;
        across_step = 1;
    }
    Colour* const pixels = screen_.pixels.data();
    for (std::int64_t j = first; j <= last; ++j) {
        pixels[at] = colour;
        at += along_step;
        rest += step;
        if (rest >= whole) {
            rest -= whole;
            at += across_step;
        }
    }
}

void Machine::LINE(float x1, float y1, float x2, float y2, int colour, LineShape shape) {
    const int ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    graphics_.point_x = bx;
    graphics_.point_y = by;
    graphics_.pen_fraction_x = graphics_.pen_fraction_y = 128;

    if (shape == LineShape::Line) {
        draw_line(ax, ay, bx, by, c);
        return;
    }
    const int left = std::max(std::min(ax, bx), 0);
    const int right = std::min(std::max(ax, bx), screen_.width - 1);
    const int top = std::max(std::min(ay, by), 0);
    const int bottom = std::min(std::max(ay, by), screen_.height - 1);
    if (shape == LineShape::FilledBox) {
        for (int y = top; y <= bottom; ++y)
            if (left <= right) std::fill(screen_.row(y) + left, screen_.row(y) + right + 1, c);
        dirty_ = true;
        return;
    }
    draw_line(ax, ay, bx, ay, c);
    draw_line(ax, by, bx, by, c);
    draw_line(ax, ay, ax, by, c);
    draw_line(bx, ay, bx, by, c);
}

} // namespace screen
