#pragma once
// The window's picture: the renderer chosen for the machine it runs on, the screen scaled into
// the window's 4:3 viewport, and presents held to the display's refresh.

#include "screen/screen.h"
#include "window/present_pacer.h"
#include "window/sharp_scaler.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <memory>

namespace window {

class Video {
  public:
    // Returns null (after one line on standard error) when the window has no renderer.
    static std::unique_ptr<Video> Open(SDL_Window* window);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // The newest picture, shown at the display's next refresh.
    void offer(const screen::Screen& screen);
    // The window must be shown again (exposed, restored, its targets lost).
    void redraw() { redraw_ = true; }
    // The window changed size: what was drawn for it is gone.
    void resized() {
        fresh_ = true;
        redraw_ = true;
    }
    // The renderer lost its textures.
    void device_reset();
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
    // When the waiting picture's refresh is due.
    double due_at() const { return pacer_.due_at(); }
    // Presents what waits if its refresh is due (or the window must be drawn again anyway).
    void present_if_due(double now);
    // Hands the newest picture to the display. With vsync this waits for the blank.
    void present(double now);

  private:
    Video(SDL_Window* window, SDL_Renderer* renderer, bool on_processor);
    void destroy_textures();
    void upload(const screen::Screen& s);
    void draw_picture();
    void present_on_surface();
    bool ensure_upscaled(int w, int h);

    SDL_Window* window_;
    SDL_Renderer* renderer_;          // null where the picture is scaled here
    SDL_Texture* picture_ = nullptr;  // the screen at one texel a pixel
    SDL_Texture* upscaled_ = nullptr; // the screen at whole factors, for the last smooth step
    int picture_w_ = 0, picture_h_ = 0;
    bool uploaded_ = false; // the texture holds what rgb_ does
    int upscaled_w_ = 0, upscaled_h_ = 0;
    bool targets_ = false; // render targets work
    // Without a graphics card the picture is scaled here, straight into the window's own
    // surface, and only the rows that changed are sent to the display.
    bool on_processor_ = false;
    SharpScaler scaler_;
    bool fresh_ = true; // the window's surface is new: all of it is to be drawn
    int surface_w_ = 0, surface_h_ = 0;

    // The screen as the machine last offered it.
    screen::Screen last_;
    const screen::Screen* shown_ = nullptr; // &last_ once there is one
    bool offered_ = false;                  // a picture awaits its turn at the display
    bool redraw_ = false;                   // the window needs drawing again (exposed, resized)
    bool toggle_ = false;                   // fullscreen is to be switched after the next present
    PresentPacer pacer_;

    std::array<std::uint32_t, screen::MaxWidth * screen::MaxHeight> rgb_{};
};

} // namespace window
