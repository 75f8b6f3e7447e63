#include "window/window_open.h"

#include "window/window_title.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace window {

namespace {
constexpr int BaseWidth = 640, BaseHeight = 480; // the 4:3 picture at one pixel a pixel
} // namespace

SDL_Window* OpenWindow() {
    // With no desktop to talk to, SDL would try Wayland (which complains on its own line) and
    // then fall back to drawing off the screen, a game nobody can see. Unless the player asked
    // for a driver, only X is tried where DISPLAY alone is set, and only the console's own
    // graphics where neither it nor WAYLAND_DISPLAY is. Where that fails, the player is told
    // what is missing and what to do, in words rather than a driver's name.
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const char* const x_display = std::getenv("DISPLAY");
    const char* const wayland_display = std::getenv("WAYLAND_DISPLAY");
    if (!chosen && !wayland_display)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x_display ? "x11" : "kmsdrm");
    const auto no_desktop = [&] {
        if (!x_display && !wayland_display) {
            std::fputs("dice-race: cannot open a window: no desktop to show it on (DISPLAY and "
                       "WAYLAND_DISPLAY are unset); start the game from a desktop session\n",
                       stderr);
            return;
        }
        const std::string where = x_display ? std::string("DISPLAY=") + x_display
                                            : std::string("WAYLAND_DISPLAY=") + wayland_display;
        std::fprintf(stderr,
                     "dice-race: cannot open a window: no desktop answers at %s; start the game "
                     "from a desktop session\n",
                     where.c_str());
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (chosen)
            std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
        else
            no_desktop();
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        no_desktop();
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
