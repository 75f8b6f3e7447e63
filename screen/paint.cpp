#include "screen/fill.h"
#include "screen/machine.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace screen {

namespace {

constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;

std::uint64_t Load8(const Colour* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first x in [from, to) whose pixel is `colour`, or `to`.
int NextEqual(const Colour* row, int from, int to, Colour colour) {
    if (from >= to) return to;
    const void* found = std::memchr(row + from, colour, static_cast<std::size_t>(to - from));
    return found ? static_cast<int>(static_cast<const Colour*>(found) - row) : to;
}

// The first x in [from, to) whose pixel is not `colour`, or `to`.
int NextDifferent(const Colour* row, int from, int to, Colour colour) {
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
int PrevEqual(const Colour* row, int before, Colour colour) {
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

bool Bit(const std::uint64_t* bits, int x) {
    return (bits[x / 64] >> (x % 64)) & 1U;
}

// The first x in [from, to) whose bit is `value`, or `to`.
int NextBit(const std::uint64_t* bits, int from, int to, bool value) {
    for (int x = from; x < to;) {
        std::uint64_t word = bits[x / 64] >> (x % 64);
        if (!value) word = ~word & (~std::uint64_t{0} >> (x % 64));
        if (word) return std::min(to, x + std::countr_zero(word));
        x = (x / 64 + 1) * 64;
    }
    return to;
}

// The last x below `before` whose bit is set, or -1.
int PrevSetBit(const std::uint64_t* bits, int before) {
    for (int x = before - 1; x >= 0;) {
        const int shift = 63 - x % 64;
        const std::uint64_t word = bits[x / 64] << shift;
        if (word) return x - std::countl_zero(word);
        x = x / 64 * 64 - 1;
    }
    return -1;
}

void SetBits(std::uint64_t* bits, int from, int to) {
    if (from >= to) return;
    const int first = from / 64, last = (to - 1) / 64;
    const std::uint64_t head = ~std::uint64_t{0} << (from % 64);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
    if (first == last) {
        bits[first] |= head & tail;
        return;
    }
    bits[first] |= head;
    std::fill(bits + first + 1, bits + last, ~std::uint64_t{0});
    bits[last] |= tail;
}

// One run of the span fill. A pixel is open while it is not of the border colour and the fill
// has not reached it yet: the paint colour alone cannot tell, since it may differ from the
// border, and pixels that had the paint colour before belong to the region as much as any.
// When the paint is the border colour, as in most of the game's fills, a pixel the fill has
// reached is of the border colour and the colour tells all: the visited bits are then only
// kept for the rescan after an overflow, and never read while the fill runs.
class Fill {
  public:
    Fill(Screen& screen, Colour paint, Colour border, FillVisited& visited,
         std::span<FillSpan> stack)
        : screen_(screen), paint_(paint), border_(border), visited_(visited), stack_(stack),
          colour_tells_(paint == border) {}

    // Completes what an overflow of the stack left, then clears the visited bits.
    void finish() {
        while (overflowed_) {
            overflowed_ = false;
            rescan();
        }
        if (top_row_ <= bottom_row_)
            std::fill(bits(top_row_), bits(bottom_row_ + 1), std::uint64_t{0});
    }

    // Fills the run through the open pixel (x, y) and everything connected to it.
    void from_seed(int x, int y) {
        const int start = run_start(x, y), end = run_end(start, y);
        colour(start, end, y);
        push(start, end - 1, y + 1, 1);
        push(start, end - 1, y - 1, -1);
        while (top_ > 0) {
            const FillSpan span = stack_[--top_];
            scan(span.x1, span.x2, span.y, span.dy);
        }
    }

  private:
    std::uint64_t* bits(int y) { return visited_.data() + y * FillWordsPerRow; }
    const Colour* row(int y) const { return screen_.row(y); }

    bool open(int x, int y) {
        return screen_.at(x, y) != border_ && (colour_tells_ || !Bit(bits(y), x));
    }
    // The first pixel at or after the open pixel x that is not open.
    int run_end(int x, int y) {
        const int end = NextEqual(row(y), x, screen_.width, border_);
        return colour_tells_ ? end : std::min(end, NextBit(bits(y), x, end, true));
    }
    // The first pixel of the open run that reaches x.
    int run_start(int x, int y) {
        const int before = PrevEqual(row(y), x, border_);
        return (colour_tells_ ? before : std::max(before, PrevSetBit(bits(y), x))) + 1;
    }
    // The first open pixel in [from, to), or `to`.
    int next_open(int from, int to, int y) {
        int x = from;
        while (x < to) {
            x = NextDifferent(row(y), x, to, border_);
            if (x == to || colour_tells_ || !Bit(bits(y), x)) return x;
            x = NextBit(bits(y), x, to, false);
        }
        return to;
    }

    void colour(int from, int to, int y) {
        std::fill(screen_.row(y) + from, screen_.row(y) + to, paint_);
        SetBits(bits(y), from, to);
        top_row_ = std::min(top_row_, y);
        bottom_row_ = std::max(bottom_row_, y);
    }

    void push(int x1, int x2, int y, int dy) {
        if (y < 0 || y >= screen_.height) return;
        if (top_ == stack_.size()) {
            overflowed_ = true; // the rescan will find what this span would have reached
            return;
        }
        stack_[top_++] = {static_cast<std::int16_t>(x1), static_cast<std::int16_t>(x2),
                          static_cast<std::int16_t>(y), static_cast<std::int16_t>(dy)};
    }

    // Row y, columns [x1, x2], seen from row y - dy: fills every open run that touches them,
    // goes on to row y + dy under each run, and turns back to row y - dy where a run reaches
    // past [x1, x2].
    void scan(int x1, int x2, int y, int dy) {
        int start = open(x1, y) ? run_start(x1, y) : next_open(x1 + 1, x2 + 1, y);
        while (start <= x2) {
            const int end = run_end(start, y);
            colour(start, end, y);
            push(start, end - 1, y + dy, dy);
            if (start < x1) push(start, x1 - 1, y - dy, -dy);
            if (end - 1 > x2) push(x2 + 1, end - 1, y - dy, -dy);
            start = next_open(end + 1, x2 + 1, y);
        }
    }

    // After an overflow: every filled pixel with an open pixel above or below it is where a
    // dropped span would have gone on.
    void rescan() {
        for (int y = top_row_; y <= bottom_row_; ++y) {
            for (int word = 0; word < FillWordsPerRow; ++word) {
                for (std::uint64_t set = bits(y)[word]; set; set &= set - 1) {
                    const int x = word * 64 + std::countr_zero(set);
                    if (y > 0 && open(x, y - 1)) from_seed(x, y - 1);
                    if (y + 1 < screen_.height && open(x, y + 1)) from_seed(x, y + 1);
                }
            }
        }
    }

    Screen& screen_;
    Colour paint_, border_;
    FillVisited& visited_;
    std::span<FillSpan> stack_;
    const bool colour_tells_;
    std::size_t top_ = 0;
    bool overflowed_ = false;
    int top_row_ = MaxHeight, bottom_row_ = -1; // the rows that hold visited bits
};

} // namespace

void SpanFill(Screen& screen, int x, int y, Colour paint, Colour border, FillVisited& visited,
              std::span<FillSpan> stack) {
    Fill fill(screen, paint, border, visited, stack);
    fill.from_seed(x, y);
    fill.finish();
}

void Machine::PAINT(float x, float y, int paint, int border) {
    const int seed_x = ToPixel(x), seed_y = ToPixel(y);
    const Colour p = ToColour(paint), b = ToColour(border);
    graphics_.colour = p;
    graphics_.point_x = seed_x;
    graphics_.point_y = seed_y;
    graphics_.pen_fraction_x = graphics_.pen_fraction_y = 128;
    if (!screen_.contains(seed_x, seed_y) || screen_.at(seed_x, seed_y) == b) return;
    SpanFill(screen_, seed_x, seed_y, p, b, fill_.visited, fill_.stack);
    dirty_ = true;
}

} // namespace screen
