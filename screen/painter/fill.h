#pragma once
// The span fill behind PAINT, over storage that the painter owns, so that a fill never
// allocates.

#include "screen/framebuffer.h"

#include <array>
#include <cstdint>
#include <span>

namespace screen {

// A stretch [x1, x2] of row y still to be looked at, reached from row y - dy.
struct FillSpan {
    std::int16_t x1, x2, y, dy;
};

inline constexpr int FillWordsPerRow = MaxWidth / 64;

using FillRowBits = std::array<std::uint64_t, FillWordsPerRow * MaxHeight>;

// Which pixels a fill has reached, kept only when paint and border differ: for each row one run
// [run_lo, run_hi), or, once a second run comes that does not join it (run_lo is then -1), a bit
// a pixel. A row counts only while its stamp is the running fill's, so no fill clears for the
// next.
struct FillVisited {
    FillRowBits bits{};
    std::array<std::int16_t, MaxHeight> run_lo{}, run_hi{};
    std::array<std::uint32_t, MaxHeight> row_stamp{};
    std::uint32_t stamp = 0;
};

inline constexpr std::size_t FillStackCapacity = 4096;

struct FillScratch {
    FillVisited visited;
    // Filled pixels whose neighbours above and below a full stack left unexamined; all clear
    // between fills.
    FillRowBits pending{};
    std::array<FillSpan, FillStackCapacity> stack{};
};

// Colours the 4-connected region of pixels other than `border` around (x, y), which must be on
// the screen and not of the border colour. Every pixel of the region is reached, whatever the
// stack's capacity (at most the scratch's own): the spans a full stack cannot take are noted as
// pending pixels and taken up again when it has run empty.
// Returns the rows it painted on.
RowSpan SpanFill(Framebuffer& framebuffer, int x, int y, Colour paint, Colour border,
                 FillScratch& scratch, std::size_t stack_capacity = FillStackCapacity);

} // namespace screen
