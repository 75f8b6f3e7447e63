#include "window/window_open.h"

#include "window/window_title.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace window {

namespace {
constexpr int BaseWidth = 640, BaseHeight = 480; // the 4:3 picture at one pixel a pixel
} // namespace

SDL_Window* OpenWindow() {
    // Without a Wayland display named, SDL would try Wayland anyway (whose library complains on
    // a line of its own) and then fall back to drawing off the screen, a game nobody can see.
    // X where a display is named, and the console's own graphics, remain worth trying, unless
    // the player asked for a driver.
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") ? "x11,kmsdrm" : "kmsdrm");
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

    SDL_Window* window = SDL_CreateWindow(
        WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, BaseWidth * scale,
        BaseHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // The frame of the window must fit too.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (scale > 1 && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        (BaseHeight * scale + top + bottom > usable.h ||
         BaseWidth * scale + left + right > usable.w)) {
        --scale;
        SDL_SetWindowSize(window, BaseWidth * scale, BaseHeight * scale);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowMinimumSize(window, BaseWidth / 2, BaseHeight / 2);
    return window;
}

} // namespace window
