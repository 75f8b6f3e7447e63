// The window on X (and on the console's own graphics where there is no desktop).
#include "window/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace window {

namespace {
const char* XDisplay() {
    return std::getenv("DISPLAY");
}
const char* WaylandDisplay() {
    return std::getenv("WAYLAND_DISPLAY");
}
} // namespace

void ChooseVideoDriver() {
    // With no desktop to talk to, SDL would try Wayland (which complains on its own line) and
    // then fall back to drawing off the screen, a game nobody can see. Only X is tried where
    // DISPLAY alone is set, and only the console's own graphics where neither it nor
    // WAYLAND_DISPLAY is. The hint outweighs an empty SDL_VIDEODRIVER, which SDL would
    // otherwise take over a hint.
    if (!WaylandDisplay())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, XDisplay() ? "x11" : "kmsdrm",
                                SDL_HINT_OVERRIDE);
}

void TellNoDesktop() {
    const char* const x_display = XDisplay();
    const char* const wayland_display = WaylandDisplay();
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
}

// SDL's default renderer here is OpenGL, which video.cpp keeps unless it draws on the processor.
void PreferRenderer() {}
bool KeepRenderer(SDL_Renderer*) {
    return true;
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

void UseStartingConsole() {}

void CloseWindow(SDL_Window* window) {
    SDL_DestroyWindow(window);
}

void QuitSdl(bool leave_sound) {
    if (leave_sound)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    else
        SDL_Quit();
}

} // namespace window
