#pragma once
// One way of showing the picture in the window: a presenter is chosen when the window opens,
// and again when it changes size, so that no frame asks which way it takes.

#include "screen/framebuffer.h"

#include <SDL.h>
#include <algorithm>

namespace window {

class Presenter {
  public:
    Presenter() = default;
    virtual ~Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Hands the picture to the display: `picture`, of which only the rows in `drawn` can have
    // changed since the last one, or else (null) the picture shown last once more. `whole`:
    // the window lost what was drawn on it (exposed, resized) and is drawn whole.
    virtual void show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) = 0;
    // The renderer lost its textures.
    virtual void lost_textures() {}
};

// The picture's place in a drawable area: the largest 4:3 rectangle, centred, the rest black.
inline SDL_Rect Viewport(int drawable_w, int drawable_h) {
    const int w = std::min(drawable_w, drawable_h * 4 / 3);
    const int h = w * 3 / 4;
    return {(drawable_w - w) / 2, (drawable_h - h) / 2, w, h};
}

} // namespace window
