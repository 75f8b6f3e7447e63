#include "window/video.h"

#include "screen/screen.h"
#include "window/x11.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace window {

namespace {

// The picture's place in a drawable area: the largest 4:3 rectangle, centred, the rest black.
SDL_Rect Viewport(int drawable_w, int drawable_h) {
    const int w = std::min(drawable_w, drawable_h * 4 / 3);
    const int h = w * 3 / 4;
    return {(drawable_w - w) / 2, (drawable_h - h) / 2, w, h};
}

// A renderer that draws with OpenGL on the processor (Mesa's llvmpipe and its kin) costs many
// times what SDL's own software renderer does for a picture this simple; where there is no
// graphics card to draw on, the software renderer is the better choice.
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    const std::string_view name = info.name;
    if (name.substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GlRenderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get_string ? get_string(GlRenderer) : nullptr;
    if (!text) return false;
    const std::string_view gl = reinterpret_cast<const char*>(text);
    for (const std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

} // namespace

std::unique_ptr<Video> Video::Open(SDL_Window* window) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer && DrawsOnTheProcessor(renderer)) {
        // Scaled here into the window's surface: the display's own memory, no renderer between.
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window))
            return std::unique_ptr<Video>(new Video(window, nullptr, true));
        renderer = nullptr;
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Video>(new Video(window, renderer, false));
}

Video::Video(SDL_Window* window, SDL_Renderer* renderer, bool on_processor)
    : window_(window), renderer_(renderer),
      targets_(renderer && SDL_RenderTargetSupported(renderer) == SDL_TRUE),
      on_processor_(on_processor) {
    read_refresh_rate();
}

Video::~Video() {
    destroy_textures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Video::offer(const screen::Screen& screen) {
    last_ = screen;
    shown_ = &last_;
    offered_ = true;
}

void Video::device_reset() {
    destroy_textures();
    offered_ = true;
    resized();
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
    if (!shown_) return;
    if (on_processor_) {
        present_on_surface();
    } else {
        if (offered_) upload(*shown_);
        draw_picture();
        SDL_RenderPresent(renderer_);
    }
    pacer_.presented(now);
    offered_ = false;
    redraw_ = false;
    if (toggle_) {
        toggle_ = false;
        if (!AskFullscreenToggle(window_)) {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        redraw_ = true;
    }
}

void Video::destroy_textures() {
    if (picture_) SDL_DestroyTexture(picture_);
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    picture_ = upscaled_ = nullptr;
    picture_w_ = picture_h_ = upscaled_w_ = upscaled_h_ = 0;
}

void Video::upload(const screen::Screen& s) {
    if (!picture_ || picture_w_ != s.width || picture_h_ != s.height) {
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     s.width, s.height);
        if (!picture_) return;
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        picture_w_ = s.width;
        picture_h_ = s.height;
        uploaded_ = false;
    }
    // Only the rows that changed since the last upload go to the texture.
    int first = s.height, last = -1;
    std::array<std::uint32_t, screen::MaxWidth> line;
    for (int y = 0; y < s.height; ++y) {
        const screen::Colour* in = s.row(y);
        for (int x = 0; x < s.width; ++x)
            line[static_cast<std::size_t>(x)] = screen::Palette[in[x] & 15];
        std::uint32_t* out = rgb_.data() + static_cast<std::ptrdiff_t>(y) * s.width;
        if (uploaded_ && std::equal(out, out + s.width, line.begin())) continue;
        std::copy(line.begin(), line.begin() + s.width, out);
        first = std::min(first, y);
        last = y;
    }
    uploaded_ = true;
    if (last < 0) return;
    const SDL_Rect rows{0, first, s.width, last - first + 1};
    SDL_UpdateTexture(picture_, &rows, rgb_.data() + static_cast<std::ptrdiff_t>(first) * s.width,
                      s.width * 4);
}

// Draws the picture into the viewport. Whole factors are nearest-neighbour, exactly. Any other
// scale (320x200 is 2 x 2.4 at 640x480; a resized window) first enlarges by the largest whole
// factors with nearest-neighbour, then lets the display's filter take the remaining step of less
// than two: each edge between pixels blurs over at most one pixel.
void Video::draw_picture() {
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

// The picture scaled into the window's surface, the bars around it black; only the rows that
// changed go to the display, unless the surface is new or the window was exposed.
void Video::present_on_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const SDL_Rect view = Viewport(surface->w, surface->h);
    const bool fresh = fresh_ || surface->w != surface_w_ || surface->h != surface_h_;
    surface_w_ = surface->w, surface_h_ = surface->h;
    if (fresh) {
        SDL_FillRect(surface, nullptr, 0);
        scaler_.invalidate();
        fresh_ = false;
    }
    SharpScaler::Band band;
    if (view.w > 0 && view.h > 0 && SDL_LockSurface(surface) == 0) {
        const Uint32 format = surface->format->format;
        auto* corner = static_cast<std::uint8_t*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(view.y) * surface->pitch +
                       static_cast<std::ptrdiff_t>(view.x) * surface->format->BytesPerPixel;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            band = scaler_.update(*shown_, view.w, view.h, reinterpret_cast<std::uint32_t*>(corner),
                                  surface->pitch / 4);
        } else {
            // A display of another depth: scaled at 32 bits, then converted row by row.
            band = scaler_.update(*shown_, view.w, view.h);
            if (band.count > 0)
                SDL_ConvertPixels(
                    view.w, band.count, SDL_PIXELFORMAT_RGB888,
                    scaler_.pixels() + static_cast<std::ptrdiff_t>(band.first) * view.w, view.w * 4,
                    format, corner + static_cast<std::ptrdiff_t>(band.first) * surface->pitch,
                    surface->pitch);
        }
        SDL_UnlockSurface(surface);
    }
    if (fresh || redraw_) {
        SDL_UpdateWindowSurface(window_);
    } else if (band.count > 0) {
        const SDL_Rect rows{view.x, view.y + band.first, view.w, band.count};
        SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
    }
}

bool Video::ensure_upscaled(int w, int h) {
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
