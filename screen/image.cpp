#include "screen/machine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace screen {

namespace {

constexpr int Planes = 4;
constexpr std::size_t HeaderBytes = 4;

// For each plane, a plane byte spread into the eight pixels it covers, the high bit the leftmost
// pixel, each pixel holding that plane's bit: the four planes' entries OR-ed together are the
// eight pixels' colours, ready to store. A table look-up per plane byte keeps PUT near the speed
// of a plain copy, which the winner drive, putting the car every frame, wants.
constexpr auto SpreadTables = [] {
    std::array<std::array<std::uint64_t, 256>, Planes> tables{};
    for (int plane = 0; plane < Planes; ++plane)
        for (int bits = 0; bits < 256; ++bits)
            for (int i = 0; i < 8; ++i) {
                if ((bits & (0x80 >> i)) == 0) continue;
                const int byte = std::endian::native == std::endian::little ? i : 7 - i;
                tables[plane][bits] |= std::uint64_t{1} << plane << (8 * byte);
            }
    return tables;
}();

std::uint64_t EightPixels(const std::uint8_t* row, std::size_t plane_bytes, std::size_t group) {
    return SpreadTables[0][row[group]] | SpreadTables[1][row[plane_bytes + group]] |
           SpreadTables[2][row[2 * plane_bytes + group]] |
           SpreadTables[3][row[3 * plane_bytes + group]];
}

} // namespace

std::size_t Machine::ImageBytes(int width, int height) {
    return HeaderBytes +
           static_cast<std::size_t>(height) * Planes * ((static_cast<std::size_t>(width) + 7) / 8);
}

// The whole rectangle must lie on the screen: a part of a picture would not say which part it
// is, and PUT could not put it back where it came from.
bool Machine::GET(float x1, float y1, float x2, float y2, std::span<std::uint8_t> buffer) {
    const int ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
    const int left = std::min(ax, bx), right = std::max(ax, bx);
    const int top = std::min(ay, by), bottom = std::max(ay, by);
    if (!screen_.contains(left, top) || !screen_.contains(right, bottom)) return false;
    const int width = right - left + 1, height = bottom - top + 1;
    if (buffer.size() < ImageBytes(width, height)) return false;

    buffer[0] = static_cast<std::uint8_t>(width & 0xFF);
    buffer[1] = static_cast<std::uint8_t>(width >> 8);
    buffer[2] = static_cast<std::uint8_t>(height & 0xFF);
    buffer[3] = static_cast<std::uint8_t>(height >> 8);
    const std::size_t plane_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::uint8_t* out = buffer.data() + HeaderBytes;
    for (int y = top; y <= bottom; ++y, out += Planes * plane_bytes) {
        std::fill_n(out, Planes * plane_bytes, std::uint8_t{0});
        const Colour* pixels = screen_.row(y) + left;
        for (int i = 0; i < width; ++i) {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (i % 8));
            const std::size_t at = static_cast<std::size_t>(i / 8);
            for (int plane = 0; plane < Planes; ++plane)
                if ((pixels[i] >> plane) & 1) out[plane * plane_bytes + at] |= bit;
        }
    }
    return true;
}

// A buffer shorter than its header claims is refused whole rather than put in part.
void Machine::PUT(float x, float y, std::span<const std::uint8_t> buffer) {
    if (buffer.size() < HeaderBytes) return;
    const int width = buffer[0] | buffer[1] << 8;
    const int height = buffer[2] | buffer[3] << 8;
    if (width == 0 || height == 0 || buffer.size() < ImageBytes(width, height)) return;

    // The picture's columns and rows that land on the screen.
    const std::int64_t px = ToPixel(x), py = ToPixel(y);
    const std::int64_t first_x = std::max<std::int64_t>(0, -px);
    const std::int64_t end_x = std::min<std::int64_t>(width, screen_.width - px);
    const std::int64_t first_y = std::max<std::int64_t>(0, -py);
    const std::int64_t end_y = std::min<std::int64_t>(height, screen_.height - py);
    if (first_x >= end_x || first_y >= end_y) return;

    const std::size_t plane_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (std::int64_t sy = first_y; sy < end_y; ++sy) {
        const std::uint8_t* planes =
            buffer.data() + HeaderBytes + static_cast<std::size_t>(sy) * Planes * plane_bytes;
        Colour* row = screen_.row(static_cast<int>(py + sy));
        for (std::int64_t gx = first_x / 8 * 8; gx < end_x; gx += 8) {
            const std::uint64_t eight = EightPixels(planes, plane_bytes, std::size_t(gx / 8));
            const std::int64_t from = std::max(gx, first_x), to = std::min(gx + 8, end_x);
            if (to - from == 8) {
                std::memcpy(row + (px + gx), &eight, 8);
            } else { // a group cut by the picture's right edge or the screen's
                std::uint8_t spread[8];
                std::memcpy(spread, &eight, 8);
                std::memcpy(row + (px + from), spread + (from - gx), std::size_t(to - from));
            }
        }
    }
    dirty_ = true;
}

} // namespace screen
