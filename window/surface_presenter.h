#pragma once
// The picture scaled on the processor straight into the window's own surface, and only the
// rows that changed sent to the display.

#include "window/presenter.h"
#include "window/scaled_picture.h"

namespace window {

class SurfacePresenter final : public Presenter {
  public:
    // The scaler is shared with the way the window took before, which it goes on from.
    SurfacePresenter(SDL_Window* window, SharpScaler& scaler) : window_(window), scaler_(scaler) {}

    void show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) override;

  private:
    SharpScaler::Band draw(const screen::Framebuffer& picture, SDL_Surface* surface,
                           const SDL_Rect& view);

    SDL_Window* window_;
    SharpScaler& scaler_;
    bool fresh_ = true; // nothing is drawn on the surface yet
    int drawn_w_ = 0, drawn_h_ = 0;
};

} // namespace window
