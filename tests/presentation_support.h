#pragma once
// The presentation screens in-process: a headless machine that can watch every frame it shows.

#include "presentation/presentation.h"
#include "tests/rig.h"

#include <cstdint>
#include <span>
#include <vector>

namespace presentation_test {

using headless::ScriptKey;
using screen::Colour;
using screen::Key;

using Rig = test_rig::GameRig;

// A pixel of a picture in GET's layout, read straight from its planes.
inline Colour PicturePixel(std::span<const std::uint8_t> picture, int x, int y) {
    const int width = picture[0] | picture[1] << 8;
    const int plane_bytes = (width + 7) / 8;
    const std::size_t row = 4 + static_cast<std::size_t>(y) * 4 * plane_bytes;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t bits = picture[row + plane * plane_bytes + x / 8];
        if (bits & (0x80 >> (x % 8))) colour |= 1 << plane;
    }
    return static_cast<Colour>(colour);
}

inline int CountColour(const screen::Framebuffer& framebuffer, Colour colour) {
    int count = 0;
    for (int y = 0; y < framebuffer.height; ++y)
        for (int x = 0; x < framebuffer.width; ++x)
            count += framebuffer.at(x, y) == colour;
    return count;
}

// How many pixels of one colour lie outside the area `inside` allows.
template <class Inside>
int CountOutside(const screen::Framebuffer& framebuffer, Colour colour, Inside inside) {
    int count = 0;
    for (int y = 0; y < framebuffer.height; ++y)
        for (int x = 0; x < framebuffer.width; ++x)
            if (framebuffer.at(x, y) == colour && !inside(x, y)) ++count;
    return count;
}

} // namespace presentation_test
