#include "screen/painter/painter.h"

#include "screen/text/font.h"

#include <algorithm>
#include <cstring>

namespace screen {

void Painter::switch_mode(const ScreenMode& mode) {
    screen_->mode = mode.number;
    screen_->width = mode.width;
    screen_->height = mode.height;
    screen_->pixels.fill(0);
    mark_all_changed();
}

void Painter::clear() {
    std::fill_n(screen_->pixels.begin(), screen_->width * screen_->height, Colour{0});
    mark_all_changed();
}

void Painter::span_fill(Point seed, Colour paint, Colour border) {
    if (!bounds().contains(seed) || screen_->at(seed.x, seed.y) == border) return;
    const RowSpan rows = SpanFill(*screen_, seed.x, seed.y, paint, border, fill_);
    mark_changed(rows.top, rows.bottom);
}

void Painter::glyph(std::uint8_t byte, Point at, Colour ink) {
    const int height = ModeOf(*screen_).cell_height;
    const std::uint8_t* rows = height == 16 ? Font16[byte].data() : Font8[byte].data();
    const Rect cell = Rect::sized(at, 8, height);
    if (bounds().contains(cell)) {
        for (int r = 0; r < height; ++r) {
            Colour* pixel = screen_->row(at.y + r) + at.x;
            for (int bit = 0; bit < 8; ++bit)
                pixel[bit] = (rows[r] & (0x80 >> bit)) != 0 ? ink : Colour{0};
        }
        mark_changed(at.y, at.y + height - 1);
    }
    mark_changed();
}

void Painter::scroll_up(int rows) {
    rows = std::clamp(rows, 0, screen_->height);
    const auto kept = static_cast<std::size_t>((screen_->height - rows) * screen_->width);
    std::memmove(screen_->row(0), screen_->row(rows), kept);
    std::fill_n(screen_->row(screen_->height - rows), rows * screen_->width, Colour{0});
    mark_all_changed();
}

} // namespace screen
