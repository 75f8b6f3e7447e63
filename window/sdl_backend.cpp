#include "window/sdl_backend.h"

#include "screen/key_queue.h"
#include "screen/machine.h"
#include "screen/screen.h"
#include "screen/text/encoding.h"
#include "window/present_pacer.h"
#include "window/sharp_scaler.h"
#include "window/window_title.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace window {

namespace {

using screen::Key;

constexpr int BaseWidth = 640, BaseHeight = 480; // the 4:3 picture at one pixel a pixel

// Sleeps are cut into stretches no longer than this, so that a signal that arrives while the
// process sleeps ends it soon even if it does not wake the wait.
constexpr int LongestWaitMs = 200;

// The picture's place in a drawable area: the largest 4:3 rectangle, centred, the rest black.
SDL_Rect Viewport(int drawable_w, int drawable_h) {
    const int w = std::min(drawable_w, drawable_h * 4 / 3);
    const int h = w * 3 / 4;
    return {(drawable_w - w) / 2, (drawable_h - h) / 2, w, h};
}

// Enter, Backspace, Esc, Tab and the extended keys. Characters come from text input instead,
// which follows the keyboard layout; these send no text, so no key arrives twice.
std::optional<Key> NamedKey(const SDL_Keysym& keysym) {
    switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return screen::keys::Enter;
    case SDLK_BACKSPACE:
        return screen::keys::Backspace;
    case SDLK_ESCAPE:
        return screen::keys::Esc;
    case SDLK_TAB:
        return screen::keys::Tab;
    case SDLK_UP:
        return screen::keys::Up;
    case SDLK_DOWN:
        return screen::keys::Down;
    case SDLK_LEFT:
        return screen::keys::Left;
    case SDLK_RIGHT:
        return screen::keys::Right;
    case SDLK_HOME:
        return screen::keys::Home;
    case SDLK_END:
        return screen::keys::End;
    case SDLK_PAGEUP:
        return screen::keys::PgUp;
    case SDLK_PAGEDOWN:
        return screen::keys::PgDn;
    case SDLK_INSERT:
        return screen::keys::Ins;
    case SDLK_DELETE:
        return screen::keys::Del;
    case SDLK_F12:
        return screen::keys::F12;
    default:
        break;
    }
    if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10)
        return Key::scan(static_cast<std::uint8_t>(screen::keys::F1.byte + (keysym.sym - SDLK_F1)));
    // With Num Lock off the keypad is a second set of arrows and the keys above them; with it
    // on, its digits come as text.
    if ((keysym.mod & KMOD_NUM) == 0) {
        switch (keysym.scancode) {
        case SDL_SCANCODE_KP_8:
            return screen::keys::Up;
        case SDL_SCANCODE_KP_2:
            return screen::keys::Down;
        case SDL_SCANCODE_KP_4:
            return screen::keys::Left;
        case SDL_SCANCODE_KP_6:
            return screen::keys::Right;
        case SDL_SCANCODE_KP_7:
            return screen::keys::Home;
        case SDL_SCANCODE_KP_1:
            return screen::keys::End;
        case SDL_SCANCODE_KP_9:
            return screen::keys::PgUp;
        case SDL_SCANCODE_KP_3:
            return screen::keys::PgDn;
        case SDL_SCANCODE_KP_0:
            return screen::keys::Ins;
        case SDL_SCANCODE_KP_PERIOD:
            return screen::keys::Del;
        default:
            break;
        }
    }
    return std::nullopt;
}

bool IsFullscreenToggle(const SDL_Keysym& keysym) {
    if (keysym.sym == SDLK_F11) return true;
    return (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT);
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

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the screen at one texel a pixel
    SDL_Texture* upscaled = nullptr; // the screen at whole factors, for the last smooth step
    int picture_w = 0, picture_h = 0;
    int upscaled_w = 0, upscaled_h = 0;
    bool targets = false; // render targets work
    // Without a graphics card the picture is scaled here, into a texture the viewport's size.
    bool on_processor = false;
    SharpScaler scaler;
    SDL_Texture* scaled = nullptr;
    int scaled_w = 0, scaled_h = 0;

    // The screen as the machine last offered it.
    screen::Screen last;
    const screen::Screen* shown = nullptr; // &last once there is one
    bool offered = false;                  // a picture awaits its turn at the display
    bool redraw = false;                   // the window needs drawing again (exposed, resized)
    PresentPacer pacer;

    // Each key goes to the machine's buffer as it arrives, also while the machine is not
    // asking for one (during a frame's wait, a pause, a note).
    std::function<void(screen::Key)> type;

    SDL_AudioDeviceID audio = 0;
    bool audio_tried = false;

    std::array<std::uint32_t, screen::MaxWidth * screen::MaxHeight> rgb{};

    double now() const {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    void destroy_textures() {
        if (picture) SDL_DestroyTexture(picture);
        if (upscaled) SDL_DestroyTexture(upscaled);
        if (scaled) SDL_DestroyTexture(scaled);
        picture = upscaled = scaled = nullptr;
        picture_w = picture_h = upscaled_w = upscaled_h = scaled_w = scaled_h = 0;
    }

    void read_refresh_rate() {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            pacer.set_refresh_rate(mode.refresh_rate);
    }

    void upload(const screen::Screen& s) {
        if (!picture || picture_w != s.width || picture_h != s.height) {
            if (picture) SDL_DestroyTexture(picture);
            picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
            if (!picture) return;
            SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
            picture_w = s.width;
            picture_h = s.height;
        }
        for (int y = 0; y < s.height; ++y) {
            const screen::Colour* in = s.row(y);
            std::uint32_t* out = rgb.data() + static_cast<std::ptrdiff_t>(y) * s.width;
            for (int x = 0; x < s.width; ++x)
                out[x] = screen::Palette[in[x] & 15];
        }
        SDL_UpdateTexture(picture, nullptr, rgb.data(), s.width * 4);
    }

    // Draws the picture into the viewport. Whole factors are nearest-neighbour, exactly. Any
    // other scale (320x200 is 2 x 2.4 at 640x480; a resized window) first enlarges by the
    // largest whole factors with nearest-neighbour, then lets the display's filter take the
    // remaining step of less than two: each edge between pixels blurs over at most one pixel.
    void draw_picture() {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer, &dw, &dh);
        const SDL_Rect view = Viewport(dw, dh);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (on_processor) {
            draw_scaled_here(view);
            return;
        }
        if (!picture || view.w <= 0 || view.h <= 0) return;
        const int fx = std::max(1, view.w / picture_w), fy = std::max(1, view.h / picture_h);
        const bool whole = fx * picture_w == view.w && fy * picture_h == view.h;
        if (whole || !targets || !ensure_upscaled(picture_w * fx, picture_h * fy)) {
            SDL_RenderCopy(renderer, picture, nullptr, &view);
            return;
        }
        SDL_SetRenderTarget(renderer, upscaled);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, upscaled, nullptr, &view);
    }

    void draw_scaled_here(const SDL_Rect& view) {
        if (!shown || view.w <= 0 || view.h <= 0) return;
        if (!scaled || scaled_w != view.w || scaled_h != view.h) {
            if (scaled) SDL_DestroyTexture(scaled);
            scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, view.w, view.h);
            scaled_w = scaled ? view.w : 0;
            scaled_h = scaled ? view.h : 0;
            if (!scaled) return;
            scaler.invalidate();
        }
        scaler.update(*shown, view.w, view.h);
        const int first = scaler.changed().first, count = scaler.changed().count;
        if (count > 0) {
            SDL_Rect rows;
            rows.x = 0, rows.y = first, rows.w = view.w, rows.h = count;
            SDL_UpdateTexture(scaled, &rows,
                              scaler.pixels() + static_cast<std::ptrdiff_t>(first) * view.w,
                              view.w * 4);
        }
        SDL_RenderCopy(renderer, scaled, nullptr, &view);
    }

    bool ensure_upscaled(int w, int h) {
        if (upscaled && upscaled_w == w && upscaled_h == h) return true;
        if (upscaled) SDL_DestroyTexture(upscaled);
        upscaled =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        upscaled_w = upscaled ? w : 0;
        upscaled_h = upscaled ? h : 0;
        if (upscaled) SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
        return upscaled != nullptr;
    }

    // Hands the newest picture to the display. With vsync this waits for the blank.
    void present_now() {
        if (!shown) return;
        if (offered && !on_processor) upload(*shown);
        draw_picture();
        SDL_RenderPresent(renderer);
        pacer.presented(now());
        offered = false;
        redraw = false;
    }

    // Presents what waits if its refresh is due (or the window must be drawn again anyway).
    void present_if_due() {
        if (redraw || (offered && pacer.due(now()))) present_now();
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw = true;
    }

    void type_text(std::string_view utf8) {
        while (!utf8.empty()) {
            std::size_t length = 1;
            const auto point = screen::DecodeUtf8(utf8, length);
            utf8.remove_prefix(length);
            if (!point || *point < 32 || *point == 127) continue;
            // A character the code page lacks is dropped: it has no byte to arrive as.
            if (const auto byte = screen::Cp775Byte(*point)) type(Key::character(*byte));
        }
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
        case SDL_KEYDOWN:
            if (IsFullscreenToggle(event.key.keysym)) {
                if (!event.key.repeat) toggle_fullscreen();
            } else if (const auto key = NamedKey(event.key.keysym)) {
                type(*key);
            }
            break;
        case SDL_TEXTINPUT:
            type_text(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                redraw = true;
                break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            case SDL_WINDOWEVENT_MOVED:
                read_refresh_rate();
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            redraw = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            destroy_textures();
            offered = true;
            redraw = true;
            break;
        default:
            break;
        }
    }

    void handle_pending() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event);
    }

    // Sleeps on events for at most `seconds`, handles what arrived, and presents what is due.
    void wait_events(double seconds) {
        const int ms = std::clamp(static_cast<int>(std::ceil(seconds * 1000)), 0, LongestWaitMs);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            handle(event);
            handle_pending();
        }
        present_if_due();
    }

    // Sleeps until `when`, waking for events, and for a waiting picture's refresh.
    void sleep_until(double when) {
        for (;;) {
            handle_pending();
            present_if_due();
            const double t = now();
            if (t >= when) return;
            double until = when;
            if (offered) until = std::min(until, pacer.due_at());
            // Below a millisecond the event wait cannot sleep; the frame clock is absolute, so
            // ending a hair early loses nothing.
            if (until - t < 0.001) {
                if (until == when) return;
                present_now();
                continue;
            }
            wait_events(until - t);
        }
    }

    void open_audio() {
        audio_tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = screen::SampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (audio) {
                SDL_PauseAudioDevice(audio, 0);
                return;
            }
        }
        std::fprintf(stderr, "dice-race: no sound (%s); playing silently\n", SDL_GetError());
    }

    // A device that stops working mid-game is given up quietly.
    bool audio_working() {
        if (audio && SDL_GetAudioDeviceStatus(audio) == SDL_AUDIO_STOPPED) {
            SDL_CloseAudioDevice(audio);
            audio = 0;
        }
        return audio != 0;
    }
};

std::unique_ptr<SdlBackend> SdlBackend::Open() {
    // With no display to talk to, SDL would try Wayland (which complains on its own line) and
    // then fall back to drawing off the screen, a game nobody can see. Only the console's own
    // graphics remain worth trying, unless the player asked for a driver.
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        std::fprintf(stderr, "dice-race: cannot open a window: no display\n");
        SDL_Quit();
        return nullptr;
    }
    // The largest whole multiple of 640x480 that the desktop has room for.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min(usable.w / BaseWidth, usable.h / BaseHeight));

    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow(
        WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, BaseWidth * scale,
        BaseHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!impl->window) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // The frame of the window must fit too.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (scale > 1 && SDL_GetWindowBordersSize(impl->window, &top, &left, &bottom, &right) == 0 &&
        (BaseHeight * scale + top + bottom > usable.h ||
         BaseWidth * scale + left + right > usable.w)) {
        --scale;
        SDL_SetWindowSize(impl->window, BaseWidth * scale, BaseHeight * scale);
        SDL_SetWindowPosition(impl->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowMinimumSize(impl->window, BaseWidth / 2, BaseHeight / 2);

    impl->renderer = SDL_CreateRenderer(impl->window, -1,
                                        SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (impl->renderer && DrawsOnTheProcessor(impl->renderer)) {
        SDL_DestroyRenderer(impl->renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        impl->on_processor = true;
    }
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->renderer) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        SDL_DestroyWindow(impl->window);
        SDL_Quit();
        return nullptr;
    }
    impl->targets = SDL_RenderTargetSupported(impl->renderer) == SDL_TRUE;
    impl->read_refresh_rate();
    SDL_ShowWindow(impl->window);
    SDL_StartTextInput();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->type = [this](Key key) { type(key); };
}

SdlBackend::~SdlBackend() {
    if (impl_->audio) SDL_CloseAudioDevice(impl_->audio);
    impl_->destroy_textures();
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

void SdlBackend::set_icon(std::span<const std::uint32_t> argb, int width, int height) {
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width * height)) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(impl_->window, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::present(const screen::Screen& screen) {
    impl_->last = screen;
    impl_->shown = &impl_->last;
    impl_->offered = true;
    impl_->present_if_due();
}

void SdlBackend::take_keys(screen::Wait wait) {
    Impl& w = *impl_;
    w.handle_pending();
    if (wait == screen::Wait::UntilKey) {
        // Whoever waits for a key must see what they answer.
        if (w.offered || w.redraw) w.present_now();
        while (!key_waiting())
            w.wait_events(LongestWaitMs / 1000.0);
    } else {
        w.present_if_due();
    }
}

bool SdlBackend::sound(std::span<const std::int16_t> samples) {
    Impl& w = *impl_;
    if (!w.audio_tried) w.open_audio();
    if (!w.audio_working() ||
        SDL_QueueAudio(w.audio, samples.data(), static_cast<Uint32>(samples.size_bytes())) != 0)
        return false;
    constexpr double BytesPerSecond = screen::SampleRate * 2.0;
    for (;;) {
        const double queued = SDL_GetQueuedAudioSize(w.audio) / BytesPerSecond;
        if (queued <= screen::SoundAhead || !w.audio_working()) return true;
        w.sleep_until(w.now() + (queued - screen::SoundAhead));
    }
}

double SdlBackend::clock() {
    return impl_->now();
}

void SdlBackend::sleep_until(double when) {
    impl_->sleep_until(when);
}

double SdlBackend::time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto centis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000 / 10;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(centis) / 100.0;
}

} // namespace window
