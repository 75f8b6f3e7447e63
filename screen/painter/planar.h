#pragma once
// PUT's decoding of a planar picture into pixels, by each of its ways. The painter takes the
// fastest; a test holds every way to the plain one.

#include "screen/framebuffer.h"
#include "screen/painter/geometry.h"

#include <cstdint>
#include <span>

namespace screen {

enum class PutWay {
    Plain,  // one pixel at a time, bit by bit: the reference
    Tables, // eight pixels at a time, each plane byte spread by a table
    Avx2,   // 256 pixels at a time in registers, where the processor has AVX2 and the picture's
            // rows are whole on the screen; else as Tables
};

// Whether the processor (and this build) has the AVX2 way.
bool HasAvx2();

// The picture in GET's layout, its top left at `at`, cut off at the screen's edges. False (and
// nothing put) when the picture is shorter than its header says, empty, or off the screen.
bool PutPicture(Framebuffer& framebuffer, Point at, std::span<const std::uint8_t> buffer,
                PutWay way);

} // namespace screen
