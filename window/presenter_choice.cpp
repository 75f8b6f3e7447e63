#include "window/presenter_choice.h"

#include "window/desktop.h"
#include "window/strip_presenter.h"
#include "window/surface_presenter.h"
#include "window/texture_presenter.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace window {

namespace {

// Above this a window's own surface, a picture of the window's size held in the process, gives
// way to the picture sent to the X server a strip at a time. SDL keeps the last surface it made
// until the window is drawn on one again (it has no call to let it go), so this is also what a
// window that grew into strips may still hold.
constexpr std::int64_t LargestSurfaceBytes = std::int64_t{16} << 20;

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

std::unique_ptr<PresenterChoice> PresenterChoice::open(SDL_Window* window) {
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
        if (x_picture || SDL_GetWindowSurface(window)) {
            auto here = std::make_unique<ScaledHere>(ScaledHere{std::move(x_picture), surface, {}});
            return std::unique_ptr<PresenterChoice>(
                new PresenterChoice(window, nullptr, std::move(here)));
        }
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<PresenterChoice>(
        new PresenterChoice(window, std::make_unique<TexturePresenter>(renderer), nullptr));
}

PresenterChoice::PresenterChoice(SDL_Window* window, std::unique_ptr<Presenter> renderer,
                                 std::unique_ptr<ScaledHere> here)
    : window_(window), here_(std::move(here)), current_(std::move(renderer)),
      choose_(here_ != nullptr) {}

Presenter& PresenterChoice::current() {
    if (here_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (choose_ || w != chosen_w_ || h != chosen_h_) {
            chosen_w_ = w, chosen_h_ = h;
            choose_ = false;
            current_ = choose_here();
        }
    }
    return *current_;
}

// A window too large for a surface of its size, or one whose surface would share memory with
// the server unproven, is sent in strips; so is one whose surface cannot be had.
std::unique_ptr<Presenter> PresenterChoice::choose_here() {
    ScaledHere& here = *here_;
    const bool strips = here.x && (!here.surface_allowed ||
                                   std::int64_t{chosen_w_} * chosen_h_ * 4 > LargestSurfaceBytes);
    if (!strips && (!here.x || SDL_GetWindowSurface(window_)))
        return std::make_unique<SurfacePresenter>(window_, here.scaler);
    return std::make_unique<StripPresenter>(window_, *here.x, here.scaler);
}

} // namespace window
