#pragma once
// The glyphs of code page 775, eight pixels wide, taken from Debian's console fonts when the
// program is built: 16 rows for the 640x480 screen, 8 for the 320x200 one. Each row is a byte,
// the leftmost pixel in the high bit.

#include <array>
#include <cstdint>

namespace screen {

extern const std::array<std::array<std::uint8_t, 16>, 256> Font16;
extern const std::array<std::array<std::uint8_t, 8>, 256> Font8;

} // namespace screen
