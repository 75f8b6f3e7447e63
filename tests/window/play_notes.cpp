// Plays the music given on the command line through the window's speaker and ends: the window
// tests check what SDL's disk audio driver wrote, and what happens without a sound device.
#include "screen/machine.h"
#include "window/sdl_backend.h"

// SDL's header, for the system whose programs start elsewhere than main().
#include <SDL.h>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto backend = window::SdlBackend::open();
    if (!backend) return 1;
    auto machine = std::make_unique<screen::Machine>(*backend);
    const double start = backend->clock();
    try {
        machine->PLAY(argv[1]);
    } catch (const screen::ProgramEnd&) {
        return 0;
    }
    std::printf("%.3f\n", backend->clock() - start); // how long PLAY took
    return 0;
}
