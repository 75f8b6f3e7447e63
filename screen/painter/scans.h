#pragma once
// The scans the span fill runs along a row: for a colour, in the row's pixels, eight at a time;
// for a bit, in a row of bits, 64 at a time. Each stands beside its plain reference (in
// namespace plain), one pixel or one bit at a time, and a test holds the two equal.

#include "screen/framebuffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace screen {

namespace scans {

inline constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;

inline std::uint64_t Load8(const Colour* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first x in [from, to) whose pixel is `colour`, or `to`.
[[gnu::always_inline]] inline int NextEqual(const Colour* row, int from, int to, Colour colour) {
    if (from >= to) return to;
    const void* found = std::memchr(row + from, colour, static_cast<std::size_t>(to - from));
    return found ? static_cast<int>(static_cast<const Colour*>(found) - row) : to;
}

// Paints [from, e) and returns e, the first x in [from, to) whose pixel is `border`, or `to`.
[[gnu::always_inline]] inline int PaintUntil(Colour* row, int from, int to, Colour border,
                                             Colour paint) {
    const int end = NextEqual(row, from, to, border);
    std::fill(row + from, row + end, paint);
    return end;
}

// The first x in [from, to) whose pixel is not `colour`, or `to`.
inline int NextDifferent(const Colour* row, int from, int to, Colour colour) {
    int x = from;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = EveryByte * colour;
        for (; x + 8 <= to; x += 8) {
            const std::uint64_t differs = Load8(row + x) ^ pattern;
            if (differs) return x + std::countr_zero(differs) / 8;
        }
    }
    while (x < to && row[x] == colour)
        ++x;
    return x;
}

// The last x below `before` whose pixel is `colour`, or -1.
[[gnu::always_inline]] inline int PrevEqual(const Colour* row, int before, Colour colour) {
    int x = before;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = EveryByte * colour;
        constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
        for (; x >= 8; x -= 8) {
            const std::uint64_t v = Load8(row + x - 8) ^ pattern;
            // The high bit of every byte of v that is zero, and of no other.
            const std::uint64_t zero = ~(((v & Low7) + Low7) | v | Low7);
            if (zero) return x - 1 - std::countl_zero(zero) / 8;
        }
    }
    while (x > 0 && row[x - 1] != colour)
        --x;
    return x - 1;
}

inline bool Bit(const std::uint64_t* bits, int x) {
    return (bits[x / 64] >> (x % 64)) & 1U;
}

inline constexpr std::uint64_t AllBits = ~std::uint64_t{0};

// The first x in [from, to) whose bit is `value`, or `to`.
inline int NextBit(const std::uint64_t* bits, int from, int to, bool value) {
    if (from >= to) return to;
    const std::uint64_t flip = value ? 0 : AllBits;
    int w = from / 64;
    const int last = (to - 1) / 64;
    std::uint64_t word = (bits[w] ^ flip) & (AllBits << (from % 64));
    while (!word) {
        if (++w > last) return to;
        word = bits[w] ^ flip;
    }
    return std::min(to, w * 64 + std::countr_zero(word));
}

// The last x below `before` whose bit is set, or -1.
inline int PrevSetBit(const std::uint64_t* bits, int before) {
    if (before <= 0) return -1;
    int w = (before - 1) / 64;
    std::uint64_t word = bits[w] & (AllBits >> (63 - (before - 1) % 64));
    while (!word) {
        if (--w < 0) return -1;
        word = bits[w];
    }
    return w * 64 + 63 - std::countl_zero(word);
}

// Sets the bits [from, to), from < to.
inline void SetBits(std::uint64_t* bits, int from, int to) {
    const int first = from / 64, last = (to - 1) / 64;
    const std::uint64_t head = AllBits << (from % 64), tail = AllBits >> (63 - (to - 1) % 64);
    if (first == last) {
        bits[first] |= head & tail;
        return;
    }
    bits[first] |= head;
    for (int w = first + 1; w < last; ++w)
        bits[w] = AllBits;
    bits[last] |= tail;
}

} // namespace scans

namespace scans::plain {

inline int NextEqual(const Colour* row, int from, int to, Colour colour) {
    if (from >= to) return to;
    int x = from;
    while (x < to && row[x] != colour)
        ++x;
    return x;
}

inline int NextDifferent(const Colour* row, int from, int to, Colour colour) {
    int x = from;
    while (x < to && row[x] == colour)
        ++x;
    return x;
}

inline int PrevEqual(const Colour* row, int before, Colour colour) {
    int x = before - 1;
    while (x >= 0 && row[x] != colour)
        --x;
    return x;
}

inline int NextBit(const std::uint64_t* bits, int from, int to, bool value) {
    if (from >= to) return to;
    int x = from;
    while (x < to && scans::Bit(bits, x) != value)
        ++x;
    return x;
}

inline int PrevSetBit(const std::uint64_t* bits, int before) {
    int x = before - 1;
    while (x >= 0 && !scans::Bit(bits, x))
        --x;
    return x;
}

} // namespace scans::plain

} // namespace screen
