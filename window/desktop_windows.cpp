// The window on Windows.
#include "window/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <windows.h>

namespace window {

void ChooseVideoDriver() {}

void TellNoDesktop() {
    std::fprintf(stderr, "dice-race: cannot open a window: %s\n", SDL_GetError());
}

// SDL would take Direct3D first, and without a graphics card (a virtual machine, say) Direct3D
// draws on the processor at many times the cost of anything else. OpenGL is asked for instead:
// where a graphics card's driver brings it, it draws there; where it does not, Windows' own
// OpenGL (GDI Generic) or a software one answers, which video.cpp tells by its name and gives
// up for the picture scaled on the processor.
void PreferRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
}

// Only OpenGL's name tells a graphics card from none (video.cpp reads it). A renderer the player
// named in SDL_RENDER_DRIVER is theirs to keep.
bool KeepRenderer(SDL_Renderer* renderer) {
    if (std::getenv("SDL_RENDER_DRIVER")) return true;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    return std::string_view(info.name).substr(0, 6) == "opengl";
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

// A windowed program has no console of its own: started from one, it writes to that one, unless
// its output already goes to a file or a pipe.
void UseStartingConsole() {
    const auto has = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h != nullptr && h != INVALID_HANDLE_VALUE;
    };
    if (has(STD_OUTPUT_HANDLE) && has(STD_ERROR_HANDLE)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!has(STD_OUTPUT_HANDLE)) (void)std::freopen("CONOUT$", "w", stdout);
    if (!has(STD_ERROR_HANDLE)) (void)std::freopen("CONOUT$", "w", stderr);
}

// The window is left for the process's end to take away with everything else, at once: closed
// here, a window that was shown waits for a window manager to confirm it is gone, two seconds
// where none runs (wine in a bare X server, say). Nothing of it is wanted after the game.
void CloseWindow(SDL_Window*) {}

// As the window, SDL is left for the process's end: its video's end would close the window.
void QuitSdl(bool) {}

} // namespace window
