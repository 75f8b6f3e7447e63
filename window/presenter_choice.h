#pragma once
// Which way the window shows its picture. When it opens: a renderer's textures, unless the
// renderer would draw on the processor anyway; then the picture is scaled here. For a picture
// scaled here, again at each size: into the window's own surface, or sent to the X server in
// strips where a surface would be too large or not safe to draw on.

#include "window/presenter.h"
#include "window/sharp_scaler.h"
#include "window/x11.h"

#include <memory>

namespace window {

class PresenterChoice {
  public:
    // Returns null (after one line on standard error) when the window has no way to show it.
    static std::unique_ptr<PresenterChoice> open(SDL_Window* window);

    // The way for the window as it is: chosen again after resized(), or where its size is not
    // the one the way was chosen for.
    Presenter& current();
    // The window changed size, or lost what was drawn for it.
    void resized() { choose_ = here_ != nullptr; }
    // The renderer lost its textures.
    void lost_textures() {
        if (current_) current_->lost_textures();
        resized();
    }
    // A renderer's present waits for the display's blank; a picture scaled here does not.
    bool waits_for_blank() const { return here_ == nullptr; }

  private:
    // What the presenters that scale here share, so that one goes on from another.
    struct ScaledHere {
        std::unique_ptr<XPicture> x; // null off X: then only the surface
        bool surface_allowed;        // the window's own surface is safe to draw on
        SharpScaler scaler;
    };
    PresenterChoice(SDL_Window* window, std::unique_ptr<Presenter> renderer,
                    std::unique_ptr<ScaledHere> here);
    std::unique_ptr<Presenter> choose_here();

    SDL_Window* window_;
    std::unique_ptr<ScaledHere> here_; // null where a renderer draws: it takes every size
    std::unique_ptr<Presenter> current_;
    bool choose_ = false;
    int chosen_w_ = 0, chosen_h_ = 0;
};

} // namespace window
