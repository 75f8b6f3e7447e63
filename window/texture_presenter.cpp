#include "window/texture_presenter.h"

#include <algorithm>

namespace window {

TexturePresenter::TexturePresenter(SDL_Renderer* renderer)
    : renderer_(renderer), targets_(SDL_RenderTargetSupported(renderer) == SDL_TRUE) {}

TexturePresenter::~TexturePresenter() {
    lost_textures();
    SDL_DestroyRenderer(renderer_);
}

// A renderer draws the whole window at every present: what the window lost is drawn anyway.
void TexturePresenter::show(const screen::Framebuffer* picture, screen::RowSpan drawn,
                            bool /*whole*/) {
    upload(picture, drawn);
    draw_picture();
    SDL_RenderPresent(renderer_);
}

void TexturePresenter::lost_textures() {
    if (picture_) SDL_DestroyTexture(picture_);
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    picture_ = upscaled_ = nullptr;
    picture_w_ = picture_h_ = upscaled_w_ = upscaled_h_ = 0;
}

// The picture's rows that changed go into rgb_ and up to the texture. Without a picture, what
// rgb_ holds goes up again if the texture is new.
void TexturePresenter::upload(const screen::Framebuffer* s, screen::RowSpan drawn) {
    const int w = s ? s->width : rgb_w_, h = s ? s->height : rgb_h_;
    if (w <= 0 || h <= 0) return;
    if (!picture_ || picture_w_ != w || picture_h_ != h) {
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!picture_) return;
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        picture_w_ = w;
        picture_h_ = h;
        uploaded_ = false;
    }
    int first = 0, last = h - 1;
    if (s) {
        const bool same = uploaded_ && rgb_w_ == w && rgb_h_ == h;
        first = h, last = -1;
        std::array<std::uint32_t, screen::MaxWidth> line;
        for (int y = 0; y < h; ++y) {
            if (same && (y < drawn.top || y > drawn.bottom)) continue;
            const screen::Colour* in = s->row(y);
            for (int x = 0; x < w; ++x)
                line[static_cast<std::size_t>(x)] = screen::Palette[in[x] & 15];
            std::uint32_t* out = rgb_.data() + static_cast<std::ptrdiff_t>(y) * w;
            if (same && std::equal(out, out + w, line.begin())) continue;
            std::copy(line.begin(), line.begin() + w, out);
            first = std::min(first, y);
            last = y;
        }
        rgb_w_ = w, rgb_h_ = h;
    } else if (uploaded_) {
        return;
    }
    uploaded_ = true;
    if (last < 0) return;
    const SDL_Rect rows{0, first, w, last - first + 1};
    SDL_UpdateTexture(picture_, &rows, rgb_.data() + static_cast<std::ptrdiff_t>(first) * w, w * 4);
}

// Draws the picture into the viewport. Whole factors are nearest-neighbour, exactly. Any other
// scale (320x200 is 2 x 2.4 at 640x480; a resized window) first enlarges by the largest whole
// factors with nearest-neighbour, then lets the display's filter take the remaining step of less
// than two: each edge between pixels blurs over at most one pixel.
void TexturePresenter::draw_picture() {
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    const SDL_Rect view = Viewport(dw, dh);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!picture_ || view.w <= 0 || view.h <= 0) return;
    const int fx = std::max(1, view.w / picture_w_), fy = std::max(1, view.h / picture_h_);
    const bool whole = fx * picture_w_ == view.w && fy * picture_h_ == view.h;
    if (whole || !targets_ || !ensure_upscaled(picture_w_ * fx, picture_h_ * fy)) {
        SDL_RenderCopy(renderer_, picture_, nullptr, &view);
        return;
    }
    SDL_SetRenderTarget(renderer_, upscaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &view);
}

bool TexturePresenter::ensure_upscaled(int w, int h) {
    if (upscaled_ && upscaled_w_ == w && upscaled_h_ == h) return true;
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    upscaled_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    upscaled_w_ = upscaled_ ? w : 0;
    upscaled_h_ = upscaled_ ? h : 0;
    if (upscaled_) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    return upscaled_ != nullptr;
}

} // namespace window
