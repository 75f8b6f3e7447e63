/*
 * Decides when a picture reaches the window. offer() presents at once or leaves the picture
 * waiting, and present_if_due() or present() takes it up later. All of them end in present_from(),
 * which calls the current presenter and then settles the pending flags.
 */
#include "window/video.h"

#include "window/x11.h"

namespace window {

std::unique_ptr<Video> Video::open(SDL_Window* window) {
    auto presenters = PresenterChoice::open(window);
    if (!presenters) return nullptr;
    return std::unique_ptr<Video>(new Video(window, std::move(presenters)));
}

Video::Video(SDL_Window* window, std::unique_ptr<PresenterChoice> presenters)
    : window_(window), presenters_(std::move(presenters)) {
    read_refresh_rate();
}

void Video::offer(const screen::Framebuffer& framebuffer, double now) {
    // Rows add up over offers: if one picture is replaced before being presented, its rows must
    // still be compared at the next present.
    drawn_.add(framebuffer.drawn);
    if (redraw_ || pacer_.due(now)) {
        present_from(&framebuffer, now);
        return;
    }
    waiting_ = &framebuffer;
    offered_ = true;
}

void Video::read_refresh_rate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
        pacer_.set_refresh_rate(mode.refresh_rate);
}

void Video::present_if_due(double now) {
    if (redraw_ || (offered_ && pacer_.due(now))) present(now);
}

void Video::present(double now) {
    present_from(offered_ ? waiting_ : nullptr, now);
}

// The picture given, or else the one shown last once more.
void Video::present_from(const screen::Framebuffer* picture, double now) {
    // With nothing to show yet, redraw_ stays set, so the first offer is presented without waiting
    // for the pacer.
    if (!picture && !shown_) return;
    presenters_->current().show(picture, drawn_, redraw_);
    shown_ = true;
    if (picture) drawn_ = {};
    pacer_.presented(now);
    offered_ = false;
    redraw_ = false;
    if (toggle_) {
        toggle_ = false;
        if (!AskFullscreenToggle(window_)) {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        // Set after the clearing above, so that the window is drawn again once the switch is asked
        // for.
        redraw_ = true;
    }
}

} // namespace window
