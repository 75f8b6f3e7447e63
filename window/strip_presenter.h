#pragma once
// The picture scaled on the processor and sent to the X server a strip of rows at a time: no
// picture of the window's size is kept in the process, however large the window grows.

#include "window/presenter.h"
#include "window/scaled_picture.h"
#include "window/x11.h"

namespace window {

class StripPresenter final : public Presenter {
  public:
    // The scaler is shared with the way the window took before, which it goes on from.
    StripPresenter(SDL_Window* window, XPicture& x, SharpScaler& scaler)
        : window_(window), x_(x), scaler_(scaler) {}

    void show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) override;

  private:
    SDL_Window* window_;
    XPicture& x_;
    SharpScaler& scaler_;
    bool fresh_ = true; // nothing is drawn this way yet
};

} // namespace window
