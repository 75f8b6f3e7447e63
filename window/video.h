#pragma once
// The window's picture: the newest one the machine offers, held to the display's refresh, and
// handed to the way of showing it that the window's size calls for.

#include "screen/framebuffer.h"
#include "window/present_pacer.h"
#include "window/presenter_choice.h"

#include <SDL.h>
#include <memory>

namespace window {

class Video {
  public:
    // Returns null (after one line on standard error) when the window has no way to show it.
    static std::unique_ptr<Video> open(SDL_Window* window);

    // The newest picture: presented now if a refresh is due, or else kept to be presented at
    // the display's next refresh.
    void offer(const screen::Framebuffer& framebuffer, double now);
    // The window must be shown again (exposed, restored, its targets lost).
    void redraw() { redraw_ = true; }
    // The window changed size: what was drawn for it is gone.
    void resized() {
        presenters_->resized();
        redraw_ = true;
    }
    // The renderer lost its textures.
    void device_reset() {
        presenters_->lost_textures();
        redraw_ = true;
    }
    // Fullscreen on or off, after the next present. At most one switch a displayed frame is
    // taken, two presses within one cancelling out: outside X a switch waits on the system.
    void toggle_fullscreen() {
        toggle_ = !toggle_;
        redraw_ = true;
    }
    // The window moved, perhaps to a display of another refresh rate.
    void read_refresh_rate();

    // A picture or a redraw waits for the display.
    bool waiting() const { return offered_ || redraw_; }
    // When the window must present what waits, if the machine's flow resumes at `resume`: at
    // once for a redraw, at the waiting picture's refresh, or at `resume` itself (also where
    // nothing waits). Scaled here, a present does not wait for the display's blank.
    double present_time(double resume) const {
        if (redraw_) return 0;
        return offered_ ? pacer_.present_time(resume, presenters_->waits_for_blank()) : resume;
    }
    // Presents what waits if its refresh is due (or the window must be drawn again anyway).
    void present_if_due(double now);
    // Hands the newest picture to the display. With vsync this waits for the blank.
    void present(double now);

  private:
    Video(SDL_Window* window, std::unique_ptr<PresenterChoice> presenters);
    void present_from(const screen::Framebuffer* picture, double now);

    SDL_Window* window_;
    std::unique_ptr<PresenterChoice> presenters_;

    // The machine's framebuffer, offered and waiting for its turn at the display. It stays as it
    // was offered until the machine offers again: the machine draws nothing between offering its
    // picture and the window's next chance to present it. What was shown last is kept by the
    // presenter, for drawing it again.
    const screen::Framebuffer* waiting_ = nullptr;
    bool offered_ = false; // waiting_ is to be presented
    // The framebuffer's rows drawn on since the last present: no others need a look.
    screen::RowSpan drawn_{0, screen::MaxHeight - 1};
    bool shown_ = false;  // a picture has been presented
    bool redraw_ = false; // the window needs drawing again (exposed, resized)
    bool toggle_ = false; // fullscreen is to be switched after the next present
    PresentPacer pacer_;
};

} // namespace window
