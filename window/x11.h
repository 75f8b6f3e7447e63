#pragma once
// What the window asks of the X server beyond SDL's calls. The X library is the one SDL itself
// loaded, looked up at run time, so that the game links to no X library of its own and runs
// where there is none.

#include <SDL.h>

namespace window {

// Asks the window manager to switch the window into or out of fullscreen, and returns at once:
// the window's new size arrives later as an ordinary resize. False when the window is not on
// X, and the caller switches through SDL instead.
bool AskFullscreenToggle(SDL_Window* window);

// A lost connection to the X server ends the game with one line of our own and status 1.
void EndOnLostDisplay(SDL_Window* window);

} // namespace window
