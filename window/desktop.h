#pragma once
// What the window does differently on each system: one file of these a system, chosen by the
// build (desktop_x11.cpp for X and the console, desktop_windows.cpp for Windows).

#include <SDL.h>
#include <ctime>

namespace window {

// Before SDL starts, where the player named no video driver: the one to ask for.
void ChooseVideoDriver();
// One line on standard error: no desktop answered, and what the player can do.
void TellNoDesktop();

// Before the first renderer is made: the one this system draws the picture with at least cost.
void PreferRenderer();
// Whether the renderer made is to be kept; where not, the picture is scaled on the processor
// into the window's own surface.
bool KeepRenderer(SDL_Renderer* renderer);

// The local time of `t`.
std::tm LocalTime(std::time_t t);

// Before anything is printed: a program started from a console writes to it.
void UseStartingConsole();

// The window's end, when the game is over: the window closed, in whatever way does not keep
// the player waiting.
void CloseWindow(SDL_Window* window);
// SDL's end, after the window's: all of it, or all but its sound where a sound device would
// not let go (closing it would wait on the device for ever).
void QuitSdl(bool leave_sound);

} // namespace window
