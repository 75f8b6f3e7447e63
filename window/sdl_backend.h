#pragma once
// The window: SDL2 shows the screen, reads the keyboard and sounds the speaker.

#include "screen/backend.h"

#include <cstdint>
#include <memory>
#include <span>

struct SDL_Window;

namespace window {

class Video;

class SdlBackend final : public screen::Backend {
  public:
    // Returns null (after one line on standard error) when no window can be opened.
    static std::unique_ptr<SdlBackend> open();
    ~SdlBackend() override;

    void present(const screen::Framebuffer& framebuffer) override;
    void take_keys(screen::Wait wait) override;
    bool sound(std::span<const std::int16_t> samples) override;
    double clock() override;
    void sleep_until(double when) override;
    double time_of_day() override;

    // Pixels 0xAARRGGBB, row by row.
    void set_icon(std::span<const std::uint32_t> argb, int width, int height);

    struct Impl;

  private:
    SdlBackend(SDL_Window* window, std::unique_ptr<Video> video);
    std::unique_ptr<Impl> impl_;
};

} // namespace window
