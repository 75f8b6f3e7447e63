#pragma once
// The window's picture: the renderer chosen for the machine it runs on, the screen scaled into
// the window's 4:3 viewport, and presents held to the display's refresh.

#include "screen/screen.h"
#include "window/present_pacer.h"
#include "window/sharp_scaler.h"
#include "window/x11.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <memory>

namespace window {

class Video {
  public:
    // Returns null (after one line on standard error) when the window has no renderer.
    static std::unique_ptr<Video> open(SDL_Window* window);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // The newest picture: presented now if a refresh is due, or else kept to be presented at
    // the display's next refresh.
    void offer(const screen::Screen& screen, double now);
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
    // When the window must present what waits, if the machine's flow resumes at `resume`: at
    // once for a redraw, at the waiting picture's refresh, or at `resume` itself (also where
    // nothing waits). Scaled here, a present does not wait for the display's blank.
    double present_time(double resume) const {
        if (redraw_) return 0;
        return offered_ ? pacer_.present_time(resume, !on_processor_) : resume;
    }
    // Presents what waits if its refresh is due (or the window must be drawn again anyway).
    void present_if_due(double now);
    // Hands the newest picture to the display. With vsync this waits for the blank.
    void present(double now);

  private:
    Video(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<XPicture> x_picture,
          bool surface_allowed);
    void present_from(const screen::Screen* picture, double now);
    void destroy_textures();
    void upload(const screen::Screen* s);
    void draw_picture();
    void present_on_processor(const screen::Screen& picture);
    SharpScaler::Band draw_on_surface(const screen::Screen& picture, SDL_Surface* surface,
                                      const SDL_Rect& view);
    void send_in_strips(const screen::Screen& picture, const SDL_Rect& window, const SDL_Rect& view,
                        bool whole);
    bool ensure_upscaled(int w, int h);

    SDL_Window* window_;
    SDL_Renderer* renderer_;          // null where the picture is scaled here
    SDL_Texture* picture_ = nullptr;  // the screen at one texel a pixel
    SDL_Texture* upscaled_ = nullptr; // the screen at whole factors, for the last smooth step
    int picture_w_ = 0, picture_h_ = 0;
    int rgb_w_ = 0, rgb_h_ = 0; // what rgb_ holds
    bool uploaded_ = false;     // the texture holds what rgb_ does
    int upscaled_w_ = 0, upscaled_h_ = 0;
    bool targets_ = false; // render targets work
    // Without a graphics card the picture is scaled here, straight into the window's own
    // surface, and only the rows that changed are sent to the display. A window too large for
    // a surface of its size is sent to the X server a few rows at a time instead.
    bool on_processor_ = false;
    std::unique_ptr<XPicture> x_picture_;
    bool surface_allowed_; // the window's own surface is safe to draw on (else strips only)
    SharpScaler scaler_;
    bool fresh_ = true; // the window is new or resized: all of it is to be drawn
    int drawn_w_ = 0, drawn_h_ = 0;
    bool drawn_in_strips_ = false;

    // The machine's screen, offered and waiting for its turn at the display. It stays as it was
    // offered until the machine offers again: the machine draws nothing between offering its
    // picture and the window's next chance to present it. What was shown last is kept by the
    // scaler or in rgb_, for drawing it again.
    const screen::Screen* waiting_ = nullptr;
    bool offered_ = false; // waiting_ is to be presented
    // The screen's rows drawn on since the last present: no others need a look.
    screen::RowSpan drawn_{0, screen::MaxHeight - 1};
    bool shown_ = false;  // a picture has been presented
    bool redraw_ = false; // the window needs drawing again (exposed, resized)
    bool toggle_ = false; // fullscreen is to be switched after the next present
    PresentPacer pacer_;

    std::array<std::uint32_t, screen::MaxWidth * screen::MaxHeight> rgb_{};
};

} // namespace window
