#include "window/sdl_backend.h"

#include "screen/key_queue.h"
#include "window/desktop.h"
#include "window/end_signals.h"
#include "window/events.h"
#include "window/speaker.h"
#include "window/video.h"
#include "window/window_open.h"
#include "window/window_title.h"
#include "window/x11.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace window {

namespace {

// Sleeps are cut into stretches no longer than this, so that a signal that arrives while the
// process sleeps ends it soon even if it does not wake the wait.
constexpr int LongestWaitMs = 200;

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

// The window's parts, torn down in the reverse order: the speaker, the pump, the picture, and
// the window with SDL last.
struct SdlBackend::Impl {
    struct Sdl {
        bool audio_stuck = false; // a sound device did not let go: SDL's audio is left open
        ~Sdl() {
            QuitSdl(audio_stuck);
            if (!audio_stuck) return;
            // The run ends here: at the program's normal exit the C library would flush every
            // open stream, the device's own among them, which takes nothing any more.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(0);
        }
    } sdl;
    struct Window {
        SDL_Window* handle;
        ~Window() { CloseWindow(handle); }
    } window;
    std::unique_ptr<Video> video;
    EventPump events;
    Speaker speaker;

    Impl(SDL_Window* w, std::unique_ptr<Video> v, std::function<void(screen::Key)> type)
        : window{w}, video(std::move(v)), events(w, std::move(type)) {}
    ~Impl() { sdl.audio_stuck = !speaker.close(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Tells the picture what happened to the window, before it is shown again.
    void tell(const WindowNews& news) {
        if (news.exposed) video->redraw();
        if (news.resized) video->resized();
        if (news.device_reset) video->device_reset();
        if (news.moved) video->read_refresh_rate();
        for (int i = 0; i < news.fullscreen_asks; ++i)
            video->toggle_fullscreen();
    }

    // Handles every event that has arrived.
    void handle_events() { tell(events.handle_pending()); }

    // Sleeps on events for at most `seconds` and handles what arrived.
    void wait_events(double seconds) {
        const int ms = std::clamp(static_cast<int>(std::ceil(seconds * 1000)), 0, LongestWaitMs);
        tell(events.wait(ms));
    }

    // Sleeps until `when`, waking for events, and for a waiting picture's refresh. What arrives
    // during a wait is handled by the wait itself: each look at the display's connection costs
    // system calls, and an animation sleeps a hundred times a second.
    void sleep_until(double when) {
        handle_events();
        for (;;) {
            if (video->present_time(when) < when) video->present_if_due(Now());
            const double t = Now();
            if (t >= when) return;
            const double until = video->present_time(when);
            // Below a millisecond the event wait cannot sleep; the frame clock is absolute, so
            // ending a hair early loses nothing.
            if (until - t < 0.001) {
                if (until == when) return;
                video->present(Now());
                continue;
            }
            wait_events(until - t);
        }
    }
};

std::unique_ptr<SdlBackend> SdlBackend::open() {
    CatchEndSignals();
    SDL_Window* window = OpenWindow();
    if (!window) return nullptr;
    auto video = Video::open(window);
    if (!video) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    WriteReadableTitle(window, WindowTitle);
    SDL_ShowWindow(window);
    EndOnLostDisplay(window);
    SDL_StartTextInput();
    return std::unique_ptr<SdlBackend>(new SdlBackend(window, std::move(video)));
}

SdlBackend::SdlBackend(SDL_Window* window, std::unique_ptr<Video> video)
    : impl_(std::make_unique<Impl>(window, std::move(video),
                                   [this](screen::Key key) { type(key); })) {}

SdlBackend::~SdlBackend() = default;

void SdlBackend::set_icon(std::span<const std::uint32_t> argb, int width, int height) {
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width * height)) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(impl_->window.handle, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::present(const screen::Framebuffer& framebuffer) {
    impl_->video->offer(framebuffer, Now());
}

void SdlBackend::take_keys(screen::Wait wait) {
    Impl& w = *impl_;
    w.handle_events();
    if (wait == screen::Wait::UntilKey) {
        // Whoever waits for a key must see what they answer.
        if (w.video->waiting()) w.video->present(Now());
        while (!key_waiting()) {
            w.wait_events(LongestWaitMs / 1000.0);
            w.video->present_if_due(Now());
        }
    } else {
        w.video->present_if_due(Now());
    }
}

bool SdlBackend::sound(std::span<const std::int16_t> samples) {
    Impl& w = *impl_;
    if (!w.speaker.queue(samples)) return false;
    for (;;) {
        const double queued = w.speaker.queued_seconds();
        if (queued <= screen::SoundAhead) return true;
        w.sleep_until(Now() + (queued - screen::SoundAhead));
    }
}

double SdlBackend::clock() {
    return Now();
}

void SdlBackend::sleep_until(double when) {
    impl_->sleep_until(when);
}

double SdlBackend::time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const std::tm local = LocalTime(t);
    const auto centis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000 / 10;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(centis) / 100.0;
}

} // namespace window
