#pragma once
// The two screen modes, each in one row: its size, its text cell's height and the shape of its
// pixels.

#include "screen/framebuffer.h"

#include <array>

namespace screen {

struct ScreenMode {
    int number; // as SCREEN names it
    int width, height;
    int cell_height; // of a text cell, 8 pixels wide in either mode
    // A pixel's width over its height on a 4:3 display, in 1/256: a circle's vertical offsets
    // are squeezed by it, and DRAW's turned moves corrected by it, so both look round.
    int aspect;
};

inline constexpr std::array<ScreenMode, 2> ScreenModes = {{
    {12, 640, 480, 16, 256},
    {7, 320, 200, 8, 213},
}};

// The mode SCREEN names, or null for a number that is no mode.
constexpr const ScreenMode* FindMode(int number) {
    for (const ScreenMode& mode : ScreenModes)
        if (mode.number == number) return &mode;
    return nullptr;
}

// The mode a framebuffer is in.
constexpr const ScreenMode& ModeOf(const Framebuffer& framebuffer) {
    const ScreenMode* mode = FindMode(framebuffer.mode);
    return mode ? *mode : ScreenModes[0];
}

} // namespace screen
