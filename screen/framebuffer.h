#pragma once
// The framebuffer: one byte a pixel, a colour index 0..15, in either of the two modes.

#include <algorithm>
#include <array>
#include <cstdint>

namespace screen {

using Colour = std::uint8_t;

inline constexpr int MaxWidth = 640;
inline constexpr int MaxHeight = 480;

// Rows top to bottom of a framebuffer; none when bottom < top, as it starts.
struct RowSpan {
    int top = MaxHeight, bottom = -1;
    bool empty() const { return bottom < top; }
    void add(int row) { top = std::min(top, row), bottom = std::max(bottom, row); }
    void add(RowSpan rows) {
        if (!rows.empty()) top = std::min(top, rows.top), bottom = std::max(bottom, rows.bottom);
    }
};

struct Framebuffer {
    int mode = 12; // 12: 640x480, 7: 320x200
    int width = 640;
    int height = 480;
    std::array<Colour, MaxWidth * MaxHeight> pixels{};
    // The rows drawn on since the framebuffer was last shown; one made by hand counts as drawn
    // all over. A window need look no further for what changed.
    RowSpan drawn{0, MaxHeight - 1};

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    Colour* row(int y) { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
    const Colour* row(int y) const {
        return pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
    }
};

// The default 16-colour palette as 0xRRGGBB, which the program never changes.
inline constexpr std::array<std::uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The palette's colours by name, as the statements take them.
namespace colour {
inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int Magenta = 5;
inline constexpr int Brown = 6;
inline constexpr int LightGrey = 7;
inline constexpr int DarkGrey = 8;
inline constexpr int LightBlue = 9;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;
} // namespace colour

} // namespace screen
