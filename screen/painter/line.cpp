#include "screen/painter/painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace screen {

// The 3/4 is kept exactly: the slanted strokes of the title lettering come out as drawn only with
// it. Only the stretch of j that falls on the screen is walked, so far-off ends cost nothing.
void Painter::line(Point from, Point to, Colour colour) {
    // Noted even when all of it is off the screen.
    mark_changed(std::min(from.y, to.y), std::max(from.y, to.y));
    int x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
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

    const Rect on_screen = bounds();
    // The range of j that can land on the screen along the longer axis.
    std::int64_t first = 0, last = along;
    // The offsets along the shorter axis that land on the screen.
    std::int64_t low, high;
    if (x_major) {
        first = std::max<std::int64_t>(first, -std::int64_t{x1});
        last = std::min<std::int64_t>(last, std::int64_t{on_screen.right} - x1);
        low = step_y > 0 ? -std::int64_t{y1} : std::int64_t{y1} - on_screen.bottom;
        high = step_y > 0 ? std::int64_t{on_screen.bottom} - y1 : std::int64_t{y1};
    } else {
        if (step_y > 0) {
            first = std::max<std::int64_t>(first, -std::int64_t{y1});
            last = std::min<std::int64_t>(last, std::int64_t{on_screen.bottom} - y1);
        } else {
            first = std::max<std::int64_t>(first, std::int64_t{y1} - on_screen.bottom);
            last = std::min<std::int64_t>(last, std::int64_t{y1});
        }
        low = -std::int64_t{x1};
        high = std::int64_t{on_screen.right} - x1;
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
    const std::int64_t width = framebuffer_->width;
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
    Colour* const pixels = framebuffer_->pixels.data();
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

} // namespace screen
