#pragma once
// The span fill behind PAINT, over storage that the machine owns, so that a fill never
// allocates.

#include "screen/screen.h"

#include <array>
#include <cstdint>
#include <span>

namespace screen {

// A stretch [x1, x2] of row y still to be looked at, reached from row y - dy.
struct FillSpan {
    std::int16_t x1, x2, y, dy;
};

inline constexpr int FillWordsPerRow = MaxWidth / 64;

// Which pixels the running fill has reached, a bit a pixel. It is all clear between fills.
using FillVisited = std::array<std::uint64_t, FillWordsPerRow * MaxHeight>;

struct FillScratch {
    FillVisited visited{};
    std::array<FillSpan, 4096> stack{};
};

// Colours the 4-connected region of pixels other than `border` around (x, y), which must be on
// the screen and not of the border colour. Every pixel of the region is reached, whatever the
// size of `stack`: when it runs full, the fill finishes by scanning its own edges for what it
// had to leave. `visited` must be all clear, and is left so.
void SpanFill(Screen& screen, int x, int y, Colour paint, Colour border, FillVisited& visited,
              std::span<FillSpan> stack);

} // namespace screen
