#include "window/video.h"

#include "screen/screen.h"
#include "window/desktop.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace window {

namespace {

// Above this a window's own surface, a picture of the window's size held in the process, gives
// way to the picture sent to the X server a strip at a time. SDL keeps the last surface it made
// until the window is drawn on one again (it has no call to let it go), so this is also what a
// window that grew into strips may still hold.
constexpr std::int64_t LargestSurfaceBytes = std::int64_t{16} << 20;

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
    // GDI Generic: the OpenGL 1.1 that Windows has of its own where no driver brings one.
    for (const std::string_view soft :
         {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

bool DrawsOnWindowSurface(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::string_view(info.name) == "software";
}

} // namespace

std::unique_ptr<Video> Video::open(SDL_Window* window) {
    PreferRenderer();
    // Where the display itself tells that OpenGL could only be drawn on the processor, no
    // OpenGL is tried: a context costs a software driver hundreds of megabytes of address
    // space, and where it cannot have them it crashes instead of failing.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool on_processor = !(chosen && *chosen) && WithoutDirectRendering(window);
    SDL_Renderer* renderer = nullptr;
    if (!on_processor) {
        // A driver that cannot make a context may say so in an X error, which would end the
        // program: the renderer's failure tells as much.
        const XErrorsAside aside(window);
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        on_processor = !renderer || DrawsOnTheProcessor(renderer) || !KeepRenderer(renderer);
    }
    std::unique_ptr<XPicture> x_picture;
    if (renderer && !on_processor && DrawsOnWindowSurface(renderer)) {
        // SDL's software renderer draws on the window's surface, which shares memory with the
        // server unchecked: where that is not safe, the picture is scaled here and sent.
        x_picture = XPicture::open(window);
        on_processor = x_picture && x_picture->surface_shares_unproven();
    }
    if (on_processor) {
        // Scaled here into the window's surface: the display's own memory, no renderer between.
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!x_picture) x_picture = XPicture::open(window);
        const bool surface = !x_picture || !x_picture->surface_shares_unproven();
        if (x_picture || SDL_GetWindowSurface(window))
            return std::unique_ptr<Video>(
                new Video(window, nullptr, std::move(x_picture), surface));
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Video>(new Video(window, renderer, nullptr, true));
}

Video::Video(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<XPicture> x_picture,
             bool surface_allowed)
    : window_(window), renderer_(renderer),
      targets_(renderer && SDL_RenderTargetSupported(renderer) == SDL_TRUE),
      on_processor_(renderer == nullptr), x_picture_(std::move(x_picture)),
      surface_allowed_(surface_allowed) {
    read_refresh_rate();
}

Video::~Video() {
    destroy_textures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Video::offer(const screen::Screen& screen, double now) {
    drawn_.add(screen.drawn);
    if (redraw_ || pacer_.due(now)) {
        present_from(&screen, now);
        return;
    }
    waiting_ = &screen;
    offered_ = true;
}

void Video::device_reset() {
    destroy_textures();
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
    present_from(offered_ ? waiting_ : nullptr, now);
}

// The picture given, or else the one shown last once more.
void Video::present_from(const screen::Screen* picture, double now) {
    if (!picture && !shown_) return;
    if (on_processor_) {
        if (picture) scaler_.only_drawn(drawn_);
        present_on_processor(picture ? *picture : scaler_.shown());
    } else {
        upload(picture);
        draw_picture();
        SDL_RenderPresent(renderer_);
    }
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
        redraw_ = true;
    }
}

void Video::destroy_textures() {
    if (picture_) SDL_DestroyTexture(picture_);
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    picture_ = upscaled_ = nullptr;
    picture_w_ = picture_h_ = upscaled_w_ = upscaled_h_ = 0;
}

// The picture's rows that changed go into rgb_ and up to the texture. Without a picture, what
// rgb_ holds goes up again if the texture is new.
void Video::upload(const screen::Screen* s) {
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
            if (same && (y < drawn_.top || y > drawn_.bottom)) continue;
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

// The picture scaled on the processor, the bars around it black; only the rows that changed go
// to the display, unless the window is new or was exposed.
void Video::present_on_processor(const screen::Screen& picture) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    bool strips =
        x_picture_ && (!surface_allowed_ || std::int64_t{w} * h * 4 > LargestSurfaceBytes);
    SDL_Surface* surface = strips ? nullptr : SDL_GetWindowSurface(window_);
    if (surface) {
        w = surface->w, h = surface->h;
    } else if (x_picture_) {
        strips = true;
    } else {
        return;
    }
    const SDL_Rect view = Viewport(w, h);
    const bool fresh = fresh_ || w != drawn_w_ || h != drawn_h_ || strips != drawn_in_strips_;
    drawn_w_ = w, drawn_h_ = h, drawn_in_strips_ = strips;
    fresh_ = false;
    if (strips) {
        send_in_strips(picture, {0, 0, w, h}, view, fresh || redraw_);
        return;
    }
    if (fresh) {
        SDL_FillRect(surface, nullptr, 0);
        scaler_.invalidate();
    }
    const SharpScaler::Band band = draw_on_surface(picture, surface, view);
    if (fresh || redraw_) {
        SDL_UpdateWindowSurface(window_);
    } else if (band.count > 0) {
        const SDL_Rect rows{view.x, view.y + band.first, view.w, band.count};
        SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
    }
}

SharpScaler::Band Video::draw_on_surface(const screen::Screen& picture, SDL_Surface* surface,
                                         const SDL_Rect& view) {
    if (view.w <= 0 || view.h <= 0 || SDL_LockSurface(surface) != 0) return {};
    SharpScaler::Band band;
    const Uint32 format = surface->format->format;
    auto* corner = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(view.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(view.x) * surface->format->BytesPerPixel;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        band = scaler_.update(picture, view.w, view.h, reinterpret_cast<std::uint32_t*>(corner),
                              surface->pitch / 4);
    } else {
        // A display of another depth: scaled at 32 bits, then converted row by row.
        band = scaler_.update(picture, view.w, view.h);
        if (band.count > 0)
            SDL_ConvertPixels(view.w, band.count, SDL_PIXELFORMAT_RGB888,
                              scaler_.pixels() + static_cast<std::ptrdiff_t>(band.first) * view.w,
                              view.w * 4, format,
                              corner + static_cast<std::ptrdiff_t>(band.first) * surface->pitch,
                              surface->pitch);
    }
    SDL_UnlockSurface(surface);
    return band;
}

// Nothing of the window is kept here, so an exposed window is drawn whole again: the bars once,
// then the picture's changed rows, scaled a strip at a time and sent.
void Video::send_in_strips(const screen::Screen& picture, const SDL_Rect& window,
                           const SDL_Rect& view, bool whole) {
    XPicture& x = *x_picture_;
    if (whole) {
        scaler_.invalidate();
        x.fill_black({0, 0, window.w, view.y});
        x.fill_black({0, view.y + view.h, window.w, window.h - view.y - view.h});
        x.fill_black({0, view.y, view.x, view.h});
        x.fill_black({view.x + view.w, view.y, window.w - view.x - view.w, view.h});
    }
    if (view.w > 0 && view.h > 0) {
        const SharpScaler::Band band = scaler_.prepare(picture, view.w, view.h);
        int strip_rows = 0;
        std::uint32_t* strip = x.strip(view.w, strip_rows);
        int start = 0, rows = 0; // the strip's first row, and the rows drawn into it
        auto send = [&] {
            if (rows > 0) x.put(view.x, view.y + start, view.w, rows);
            rows = 0;
        };
        for (int y = band.first; y < band.first + band.count; ++y) {
            if (!scaler_.row_changed(y)) {
                send();
                continue;
            }
            if (rows == strip_rows) send();
            if (rows == 0) start = y;
            scaler_.draw_row(picture, y, strip + static_cast<std::ptrdiff_t>(rows) * view.w);
            ++rows;
        }
        send();
    }
    x.flush();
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
