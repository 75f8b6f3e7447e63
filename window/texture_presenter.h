#pragma once
// The picture drawn by a renderer: the framebuffer uploaded to a texture at one texel a pixel, and
// scaled into the window's viewport by the graphics card.

#include "window/presenter.h"

#include <array>
#include <cstdint>

namespace window {

class TexturePresenter final : public Presenter {
  public:
    // Takes the renderer over.
    explicit TexturePresenter(SDL_Renderer* renderer);
    ~TexturePresenter() override;

    void show(const screen::Framebuffer* picture, screen::RowSpan drawn, bool whole) override;
    void lost_textures() override;

  private:
    void upload(const screen::Framebuffer* s, screen::RowSpan drawn);
    void draw_picture();
    bool ensure_upscaled(int w, int h);

    SDL_Renderer* renderer_;
    bool targets_;                    // render targets work
    SDL_Texture* picture_ = nullptr;  // the screen at one texel a pixel
    SDL_Texture* upscaled_ = nullptr; // the screen at whole factors, for the last smooth step
    int picture_w_ = 0, picture_h_ = 0;
    int upscaled_w_ = 0, upscaled_h_ = 0;
    int rgb_w_ = 0, rgb_h_ = 0; // what rgb_ holds
    bool uploaded_ = false;     // the texture holds what rgb_ does
    // What was shown last, for uploading it again to a new texture.
    std::array<std::uint32_t, screen::MaxWidth * screen::MaxHeight> rgb_{};
};

} // namespace window
