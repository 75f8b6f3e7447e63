#pragma once
// Opening the window: SDL's video started on a display a person can see, and a window the
// largest whole multiple of 640x480 that the desktop has room for.

#include <SDL.h>

namespace window {

// Returns null (after one line on standard error, with SDL shut down again) when no window can
// be opened.
SDL_Window* OpenWindow();

} // namespace window
