#include "window/sdl_backend.h"

#include "screen/key_queue.h"
#include "screen/screen.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace window {

// TODO(window): scaling, fullscreen, text input in code page 775, sound.
struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_w = 0, texture_h = 0;
};

std::unique_ptr<SdlBackend> SdlBackend::Open() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow("dice-race", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    640, 480, SDL_WINDOW_RESIZABLE);
    if (!impl->window) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    SDL_RenderSetLogicalSize(impl->renderer, 640, 480);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() {
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

void SdlBackend::present(const screen::Screen& screen) {
    if (!impl_->texture || impl_->texture_w != screen.width || impl_->texture_h != screen.height) {
        if (impl_->texture) SDL_DestroyTexture(impl_->texture);
        impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_XRGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, screen.width,
                                           screen.height);
        impl_->texture_w = screen.width;
        impl_->texture_h = screen.height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(impl_->texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < screen.height; ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pitch);
            const screen::Colour* in = screen.row(y);
            for (int x = 0; x < screen.width; ++x) out[x] = screen::Palette[in[x] & 15];
        }
        SDL_UnlockTexture(impl_->texture);
    }
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

void SdlBackend::take_keys(screen::KeyQueue& keys, screen::Wait wait) {
    SDL_Event event;
    for (;;) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
            if (event.type == SDL_KEYDOWN) {
                const SDL_Keycode k = event.key.keysym.sym;
                if (k == SDLK_RETURN) keys.push(screen::Key::character(13));
                else if (k == SDLK_BACKSPACE) keys.push(screen::Key::character(8));
                else if (k == SDLK_ESCAPE) keys.push(screen::Key::character(27));
            }
            if (event.type == SDL_TEXTINPUT) {
                for (const char* p = event.text.text; *p; ++p)
                    if (static_cast<unsigned char>(*p) < 128)
                        keys.push(screen::Key::character(static_cast<std::uint8_t>(*p)));
            }
        }
        if (wait == screen::Wait::Poll || !keys.empty()) return;
        SDL_WaitEventTimeout(nullptr, 100);
    }
}

void SdlBackend::sound(std::span<const std::int16_t>) {}

double SdlBackend::clock() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlBackend::sleep_until(double when) {
    const double wait = when - clock();
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

double SdlBackend::time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            now.time_since_epoch()).count() % 1000 / 10;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(centis) / 100.0;
}

} // namespace window
