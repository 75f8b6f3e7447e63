#include "screen/painter/planar.h"

#include "screen/painter/painter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DICE_RACE_PUT_AVX2 1
#endif

namespace screen {

namespace {

constexpr int Planes = 4;
constexpr std::size_t HeaderBytes = 4;

// For each plane, a plane byte spread into the eight pixels it covers, the high bit the leftmost
// pixel, each pixel holding that plane's bit: the four planes' entries OR-ed together are the
// eight pixels' colours, ready to store. They serve wherever the faster path below cannot: a
// processor without AVX2, or a picture cut by the screen's left or right edge.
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

// One row of a picture: its four planes side by side.
struct PlaneRow {
    const std::uint8_t *bit0, *bit1, *bit2, *bit3;

    PlaneRow(const std::uint8_t* row, std::size_t plane_bytes)
        : bit0(row), bit1(row + plane_bytes), bit2(row + 2 * plane_bytes),
          bit3(row + 3 * plane_bytes) {}

    std::uint64_t eight_pixels(std::size_t group) const {
        return SpreadTables[0][bit0[group]] | SpreadTables[1][bit1[group]] |
               SpreadTables[2][bit2[group]] | SpreadTables[3][bit3[group]];
    }
};

#ifdef DICE_RACE_PUT_AVX2
// Where the processor has AVX2, whole rows are decoded 256 pixels at a time by transposing the
// bit matrix in registers: two exchange passes between the four plane registers leave each byte
// holding two pixels' colours as nibbles, and three rounds of byte interleaving put the nibbles
// in pixel order. It comes to about a third of the tables' time.
bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// 32 plane bytes from `at`; those past `end` (which only pixels beyond the picture's right edge
// would take) read as 0.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i
LoadPlane(const std::uint8_t* at, const std::uint8_t* end) {
    if (end - at >= 32) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    alignas(32) std::uint8_t padded[32] = {};
    std::memcpy(padded, at, static_cast<std::size_t>(end - at));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(padded));
}

// Exchanges the bits of a at the positions that `mask` shifted left by `shift` picks with the
// bits of b at the positions `mask` picks.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
Exchange(__m256i& a, __m256i& b, int shift, __m256i mask) {
    const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi16(a, shift), b), mask);
    b = _mm256_xor_si256(b, t);
    a = _mm256_xor_si256(a, _mm256_slli_epi16(t, shift));
}

[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i LowNibbles(__m256i q) {
    return _mm256_and_si256(q, _mm256_set1_epi8(0x0F));
}
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i HighNibbles(__m256i q) {
    return _mm256_and_si256(_mm256_srli_epi16(q, 4), _mm256_set1_epi8(0x0F));
}

// The first `count` of 32 pixels into `to`; the rest of the 32 bytes there keep their values,
// read and written back while they lie before `limit`.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
StorePixels(Colour* to, __m256i pixels, std::int64_t count, const Colour* limit) {
    if (count >= 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
    } else if (count > 0 && limit - to >= 32) {
        static constexpr std::array<std::uint8_t, 64> Ramp = [] {
            std::array<std::uint8_t, 64> ramp{};
            for (int i = 0; i < 32; ++i)
                ramp[static_cast<std::size_t>(i)] = 0xFF;
            return ramp;
        }();
        const __m256i keep =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Ramp.data() + 32 - count));
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                            _mm256_blendv_epi8(under, pixels, keep));
    } else if (count > 0) {
        alignas(32) std::uint8_t cut[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(cut), pixels);
        std::memcpy(to, cut, static_cast<std::size_t>(count));
    }
}

// The last two rounds of interleaving for eight groups of the 32 and the eight 16 groups on,
// stored at `out` and 128 pixels on; `left` counts the pixels from `out` to the picture's edge.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void
StoreGroups(__m256i h32, __m256i h10, __m256i l32, __m256i l10, Colour* out, std::int64_t left,
            const Colour* limit) {
    const __m256i hl = _mm256_unpacklo_epi16(h32, h10), hh = _mm256_unpackhi_epi16(h32, h10);
    const __m256i ll = _mm256_unpacklo_epi16(l32, l10), lh = _mm256_unpackhi_epi16(l32, l10);
    const __m256i g01 = _mm256_unpacklo_epi32(hl, ll), g23 = _mm256_unpackhi_epi32(hl, ll);
    const __m256i g45 = _mm256_unpacklo_epi32(hh, lh), g67 = _mm256_unpackhi_epi32(hh, lh);
    StorePixels(out, _mm256_permute2x128_si256(g01, g23, 0x20), left, limit);
    StorePixels(out + 32, _mm256_permute2x128_si256(g45, g67, 0x20), left - 32, limit);
    StorePixels(out + 128, _mm256_permute2x128_si256(g01, g23, 0x31), left - 128, limit);
    StorePixels(out + 160, _mm256_permute2x128_si256(g45, g67, 0x31), left - 160, limit);
}

// Rows [first, end) of a picture `width` pixels wide, each whole on the screen: plane bytes from
// `rows` (no byte at or past `data_end` is read), pixels to `to`, `stride` bytes a row, never
// reaching `limit`.
__attribute__((target("avx2"))) void PutRowsAvx2(const std::uint8_t* rows,
                                                 const std::uint8_t* data_end, std::int64_t width,
                                                 std::int64_t first, std::int64_t end, Colour* to,
                                                 std::int64_t stride, const Colour* limit) {
    const auto plane_bytes = static_cast<std::size_t>((width + 7) / 8);
    const __m256i odd_bits = _mm256_set1_epi8(0x55), odd_pairs = _mm256_set1_epi8(0x33);
    for (std::int64_t y = first; y < end; ++y, to += stride) {
        const std::uint8_t* const row = rows + static_cast<std::size_t>(y) * Planes * plane_bytes;
        for (std::size_t group = 0; group < plane_bytes; group += 32) {
            // Byte g of plane p: bit j is pixel 7 - j of group g.
            __m256i q0 = LoadPlane(row + group, data_end);
            __m256i q1 = LoadPlane(row + plane_bytes + group, data_end);
            __m256i q2 = LoadPlane(row + 2 * plane_bytes + group, data_end);
            __m256i q3 = LoadPlane(row + 3 * plane_bytes + group, data_end);
            // Register r then holds the pixels whose j ends in r (two bits), as the nibbles of
            // each byte: j = r in the low one, j = r + 4 in the high one.
            Exchange(q0, q1, 1, odd_bits);
            Exchange(q2, q3, 1, odd_bits);
            Exchange(q0, q2, 2, odd_pairs);
            Exchange(q1, q3, 2, odd_pairs);
            // Pixel order within a group is j = 7 down to 0: high nibbles of q3..q0, then the
            // low ones; three rounds of interleaving put each group's eight bytes together.
            // Interleaving q3 with q2 and q1 with q0 before the nibbles are split pairs them
            // the same way as interleaving the split nibbles would, for half the work.
            const __m256i q32 = _mm256_unpacklo_epi8(q3, q2), q32_up = _mm256_unpackhi_epi8(q3, q2);
            const __m256i q10 = _mm256_unpacklo_epi8(q1, q0), q10_up = _mm256_unpackhi_epi8(q1, q0);
            const std::int64_t left = width - 8 * static_cast<std::int64_t>(group);
            Colour* const out = to + 8 * group;
            // Groups 0-7 of the 32 (and 16-23 in the high lanes), then groups 8-15 (24-31).
            StoreGroups(HighNibbles(q32), HighNibbles(q10), LowNibbles(q32), LowNibbles(q10), out,
                        left, limit);
            StoreGroups(HighNibbles(q32_up), HighNibbles(q10_up), LowNibbles(q32_up),
                        LowNibbles(q10_up), out + 64, left - 64, limit);
        }
    }
}
#endif

} // namespace

std::size_t Painter::picture_bytes(int width, int height) {
    return HeaderBytes +
           static_cast<std::size_t>(height) * Planes * ((static_cast<std::size_t>(width) + 7) / 8);
}

// The whole rectangle must lie on the screen: a part of a picture would not say which part it
// is, and PUT could not put it back where it came from.
bool Painter::get(const Rect& rect, std::span<std::uint8_t> buffer) const {
    if (rect.empty() || !bounds().contains(rect)) return false;
    const int width = rect.width(), height = rect.height();
    if (buffer.size() < picture_bytes(width, height)) return false;

    buffer[0] = static_cast<std::uint8_t>(width & 0xFF);
    buffer[1] = static_cast<std::uint8_t>(width >> 8);
    buffer[2] = static_cast<std::uint8_t>(height & 0xFF);
    buffer[3] = static_cast<std::uint8_t>(height >> 8);
    const std::size_t plane_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::uint8_t* out = buffer.data() + HeaderBytes;
    for (int y = rect.top; y <= rect.bottom; ++y, out += Planes * plane_bytes) {
        std::fill_n(out, Planes * plane_bytes, std::uint8_t{0});
        const Colour* pixels = framebuffer_->row(y) + rect.left;
        for (int i = 0; i < width; ++i) {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (i % 8));
            const auto at = static_cast<std::size_t>(i / 8);
            for (int plane = 0; plane < Planes; ++plane)
                if ((pixels[i] >> plane) & 1) out[plane * plane_bytes + at] |= bit;
        }
    }
    return true;
}

bool HasAvx2() {
#ifdef DICE_RACE_PUT_AVX2
    return CpuHasAvx2();
#else
    return false;
#endif
}

// A buffer shorter than its header claims is refused whole rather than put in part.
bool PutPicture(Framebuffer& framebuffer, Point at, std::span<const std::uint8_t> buffer,
                PutWay way) {
    if (buffer.size() < HeaderBytes) return false;
    const int width = buffer[0] | buffer[1] << 8;
    const int height = buffer[2] | buffer[3] << 8;
    if (width == 0 || height == 0 || buffer.size() < Painter::picture_bytes(width, height))
        return false;

    // The part of the picture that lands on the screen, in the picture's own columns and rows.
    const Rect placed = Rect::sized(at, width, height);
    const Rect on_screen =
        placed.intersected({0, 0, framebuffer.width - 1, framebuffer.height - 1});
    if (on_screen.empty()) return false;
    const std::int64_t px = at.x, py = at.y;
    const std::int64_t first_x = on_screen.left - px, end_x = on_screen.right + 1 - px;
    const std::int64_t first_y = on_screen.top - py, end_y = on_screen.bottom + 1 - py;
    const std::size_t plane_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    const std::uint8_t* const rows = buffer.data() + HeaderBytes;

    if (way == PutWay::Plain) {
        for (std::int64_t sy = first_y; sy < end_y; ++sy) {
            const std::uint8_t* row = rows + static_cast<std::size_t>(sy) * Planes * plane_bytes;
            Colour* out = framebuffer.row(static_cast<int>(py + sy));
            for (std::int64_t sx = first_x; sx < end_x; ++sx) {
                const auto at_byte = static_cast<std::size_t>(sx / 8);
                const int bit = 7 - static_cast<int>(sx % 8);
                int colour = 0;
                for (int plane = 0; plane < Planes; ++plane)
                    colour |= ((row[plane * plane_bytes + at_byte] >> bit) & 1) << plane;
                out[px + sx] = static_cast<Colour>(colour);
            }
        }
        return true;
    }
#ifdef DICE_RACE_PUT_AVX2
    // The registers take whole rows: a picture cut at the left or right goes by the tables.
    if (way == PutWay::Avx2 && first_x == 0 && end_x == width && CpuHasAvx2()) {
        PutRowsAvx2(rows, buffer.data() + buffer.size(), width, first_y, end_y,
                    framebuffer.row(static_cast<int>(py + first_y)) + px, framebuffer.width,
                    framebuffer.pixels.data() + framebuffer.pixels.size());
        return true;
    }
#endif
    for (std::int64_t sy = first_y; sy < end_y; ++sy) {
        const PlaneRow planes(rows + static_cast<std::size_t>(sy) * Planes * plane_bytes,
                              plane_bytes);
        Colour* row = framebuffer.row(static_cast<int>(py + sy));
        // A group of eight cut by the picture's right edge or the screen's goes through a
        // little buffer; whole groups are stored straight.
        const auto put_part = [&](std::int64_t group) {
            std::uint8_t spread[8];
            const std::uint64_t eight = planes.eight_pixels(std::size_t(group));
            std::memcpy(spread, &eight, 8);
            const std::int64_t from = std::max(8 * group, first_x);
            const std::int64_t to = std::min(8 * group + 8, end_x);
            std::memcpy(row + (px + from), spread + (from - 8 * group), std::size_t(to - from));
        };
        std::int64_t group = first_x / 8;
        if (first_x % 8 != 0 || end_x - 8 * group < 8) put_part(group++);
        for (; 8 * group + 8 <= end_x; ++group) {
            const std::uint64_t eight = planes.eight_pixels(std::size_t(group));
            std::memcpy(row + (px + 8 * group), &eight, 8);
        }
        if (8 * group < end_x) put_part(group);
    }
    return true;
}

void Painter::put(Point at, std::span<const std::uint8_t> picture) {
    if (PutPicture(*framebuffer_, at, picture, PutWay::Avx2))
        mark_changed(at.y, std::int64_t{at.y} + (picture[2] | picture[3] << 8) - 1);
}

} // namespace screen
