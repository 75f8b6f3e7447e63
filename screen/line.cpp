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
    if (x_major) {
        first = std::max<std::int64_t>(first, -std::int64_t{x1});
        last = std::min<std::int64_t>(last, std::int64_t{screen_.width} - 1 - x1);
    } else if (step_y > 0) {
        first = std::max<std::int64_t>(first, -std::int64_t{y1});
        last = std::min<std::int64_t>(last, std::int64_t{screen_.height} - 1 - y1);
    } else {
        first = std::max<std::int64_t>(first, std::int64_t{y1} - (screen_.height - 1));
        last = std::min<std::int64_t>(last, std::int64_t{y1});
    }
    for (std::int64_t j = first; j <= last; ++j) {
        const std::int64_t offset = along == 0 ? 0 : (4 * j * across + 3 * along) / (4 * along);
        const std::int64_t x = x_major ? x1 + j : x1 + offset;
        const std::int64_t y = x_major ? y1 + step_y * offset : y1 + step_y * j;
        if (x >= 0 && x < screen_.width && y >= 0 && y < screen_.height)
            screen_.at(static_cast<int>(x), static_cast<int>(y)) = colour;
    }
    dirty_ = true;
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
