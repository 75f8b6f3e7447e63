/*
 * Blanks, scrolls, flood-fills and letters the borrowed framebuffer. Rows lie packed at the
 * current width, so the size switch_mode sets governs where later calls write. Whatever draws then
 * records its rows for the next show.
 */
#include "screen/painter/painter.h"

#include "screen/text/font.h"

#include <algorithm>
#include <cstring>

namespace screen {

void Painter::switch_mode(const ScreenMode& mode) {
    framebuffer_->mode = mode.number;
    framebuffer_->width = mode.width;
    framebuffer_->height = mode.height;
    framebuffer_->pixels.fill(0);
    // Uses the height just set, so it comes after the assignments.
    mark_all_changed();
}

void Painter::clear() {
    std::fill_n(framebuffer_->pixels.begin(), framebuffer_->width * framebuffer_->height,
                Colour{0});
    mark_all_changed();
}

void Painter::span_fill(Point seed, Colour paint, Colour border) {
    // SpanFill needs an open seed on the screen, and the bounds test must precede the pixel read.
    if (!bounds().contains(seed) || framebuffer_->at(seed.x, seed.y) == border) return;
    const RowSpan rows = SpanFill(*framebuffer_, seed.x, seed.y, paint, border, fill_);
    mark_changed(rows.top, rows.bottom);
}

void Painter::glyph(std::uint8_t byte, Point at, Colour ink) {
    const int height = ModeOf(*framebuffer_).cell_height;
    const std::uint8_t* rows = height == 16 ? Font16[byte].data() : Font8[byte].data();
    const Rect cell = Rect::sized(at, 8, height);
    if (bounds().contains(cell)) {
        for (int r = 0; r < height; ++r) {
            Colour* pixel = framebuffer_->row(at.y + r) + at.x;
            for (int bit = 0; bit < 8; ++bit)
                pixel[bit] = (rows[r] & (0x80 >> bit)) != 0 ? ink : Colour{0};
        }
        mark_changed(at.y, at.y + height - 1);
    }
    // A cell partly off the screen draws nothing, yet still counts as a change.
    mark_changed();
}

void Painter::scroll_up(int rows) {
    rows = std::clamp(rows, 0, framebuffer_->height);
    const auto kept = static_cast<std::size_t>((framebuffer_->height - rows) * framebuffer_->width);
    // The ranges overlap when fewer than half the rows go, hence memmove; scrolling 480 rows by 16
    // keeps 464.
    std::memmove(framebuffer_->row(0), framebuffer_->row(rows), kept);
    std::fill_n(framebuffer_->row(framebuffer_->height - rows), rows * framebuffer_->width,
                Colour{0});
    mark_all_changed();
}

} // namespace screen
