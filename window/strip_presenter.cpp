#include "window/strip_presenter.h"

#include <cstdint>

namespace window {

// Nothing of the window is kept here, so an exposed window is drawn whole again: the bars once,
// then the picture's changed rows, scaled a strip at a time and sent.
void StripPresenter::show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const screen::Framebuffer& scaled = Scaled(scaler_, picture, drawn);
    const SDL_Rect view = Viewport(w, h);
    if (fresh_ || whole) {
        scaler_.invalidate();
        x_.fill_black({0, 0, w, view.y});
        x_.fill_black({0, view.y + view.h, w, h - view.y - view.h});
        x_.fill_black({0, view.y, view.x, view.h});
        x_.fill_black({view.x + view.w, view.y, w - view.x - view.w, view.h});
    }
    fresh_ = false;
    if (view.w > 0 && view.h > 0) {
        const SharpScaler::Band band = scaler_.prepare(scaled, view.w, view.h);
        int strip_rows = 0;
        std::uint32_t* strip = x_.strip(view.w, strip_rows);
        int start = 0, rows = 0; // the strip's first row, and the rows drawn into it
        auto send = [&] {
            if (rows > 0) x_.put(view.x, view.y + start, view.w, rows);
            rows = 0;
        };
        for (int y = band.first; y < band.first + band.count; ++y) {
            if (!scaler_.row_changed(y)) {
                send();
                continue;
            }
            if (rows == strip_rows) send();
            if (rows == 0) start = y;
            scaler_.draw_row(scaled, y, strip + static_cast<std::ptrdiff_t>(rows) * view.w);
            ++rows;
        }
        send();
    }
    x_.flush();
}

} // namespace window
