/*
 * Shows the picture by scaling it into the window's SDL surface, then asking SDL to copy that
 * surface to the display. show() fetches the surface at each call, works out the viewport and has
 * draw() scale the picture there under the surface lock. The band of rows draw() returns decides
 * how much is sent.
 */
#include "window/surface_presenter.h"

#include <cstdint>

namespace window {

// The bars around the picture are black; only the rows that changed go to the display, unless
// the surface is new or the window was exposed.
void SurfacePresenter::show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const int w = surface->w, h = surface->h;
    const SDL_Rect view = Viewport(w, h);
    // SDL replaces the surface when the window changes size, so the old pixels, bars included,
    // can't be built upon.
    const bool fresh = fresh_ || w != drawn_w_ || h != drawn_h_;
    drawn_w_ = w, drawn_h_ = h;
    fresh_ = false;
    if (fresh) {
        SDL_FillRect(surface, nullptr, 0);
        scaler_.invalidate();
    }
    const SharpScaler::Band band = draw(Scaled(scaler_, picture, drawn), surface, view);
    // An exposed window whose surface is not fresh needs no full redraw: the surface still holds
    // the unchanged rows, so sending it whole is enough.
    if (fresh || whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (band.count > 0) {
        // The band counts from the viewport's top: with view.y 40 and first 10, the rows start at
        // surface row 50.
        const SDL_Rect rows{view.x, view.y + band.first, view.w, band.count};
        SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
    }
}

SharpScaler::Band SurfacePresenter::draw(const screen::Framebuffer& picture, SDL_Surface* surface,
                                         const SDL_Rect& view) {
    if (view.w <= 0 || view.h <= 0 || SDL_LockSurface(surface) != 0) return {};
    SharpScaler::Band band;
    const Uint32 format = surface->format->format;
    auto* corner = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(view.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(view.x) * surface->format->BytesPerPixel;
    // Both formats keep red, green and blue in the same bits as the scaler's pixels, so it can
    // write here directly. SDL's pitch is in bytes, the scaler's in pixels, hence the division by
    // 4.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        band = scaler_.update(picture, view.w, view.h, reinterpret_cast<std::uint32_t*>(corner),
                              surface->pitch / 4);
    } else {
        // A display of another depth: scaled at 32 bits, then converted row by row.
        band = scaler_.update(picture, view.w, view.h);
        if (band.count > 0)
            SDL_ConvertPixels(view.w, band.count, SDL_PIXELFORMAT_RGB888,
                              scaler_.pixels() + static_cast<std::ptrdiff_t>(band.first) * view.w,
                              view.w * 4, format,
                              corner + static_cast<std::ptrdiff_t>(band.first) * surface->pitch,
                              surface->pitch);
    }
    SDL_UnlockSurface(surface);
    return band;
}

} // namespace window
