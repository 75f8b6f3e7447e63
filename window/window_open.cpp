#include "window/window_open.h"

#include "window/desktop.h"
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
    // Unless the player asked for a driver, the system's own file chooses it (desktop.h), and
    // tells the player in words what is missing where none answers. An empty SDL_VIDEODRIVER
    // chooses nothing: it counts as unset.
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = driver && *driver;
    if (!chosen) ChooseVideoDriver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (chosen)
            std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        else
            TellNoDesktop();
        return nullptr;
    }
    const std::string_view running = SDL_GetCurrentVideoDriver();
    if (!chosen && (running == "offscreen" || running == "dummy")) {
        TellNoDesktop();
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
