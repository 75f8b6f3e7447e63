#include "screen/painter/fill.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace screen {

namespace {

constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;

std::uint64_t Load8(const Colour* bytes) {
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

bool Bit(const std::uint64_t* bits, int x) {
    return (bits[x / 64] >> (x % 64)) & 1U;
}

constexpr std::uint64_t AllBits = ~std::uint64_t{0};

// The first x in [from, to) whose bit is `value`, or `to`.
int NextBit(const std::uint64_t* bits, int from, int to, bool value) {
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
int PrevSetBit(const std::uint64_t* bits, int before) {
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
void SetBits(std::uint64_t* bits, int from, int to) {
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

// One run of the span fill. A pixel is open while it is not of the border colour and the fill
// has not reached it yet. When paint and border are one colour, a pixel reached has the border
// colour, and that says it all. When they differ, the paint colour cannot tell: pixels that had
// it before belong to the region as much as any, and the visited bits keep count instead.
template <bool Track> // paint and border differ: keep count of the visited pixels
class Fill {
  public:
    Fill(Screen& screen, Colour paint, Colour border, FillScratch& scratch,
         std::size_t stack_capacity)
        : screen_(screen), paint_(paint), border_(border), visited_(scratch.visited),
          pending_(scratch.pending),
          stack_(scratch.stack.data(), std::min(stack_capacity, scratch.stack.size())) {
        if (Track && ++visited_.stamp == 0) { // four billion fills on, the stamps start over
            visited_.row_stamp.fill(0);
            visited_.stamp = 1;
        }
    }

    // Fills the run through the open pixel (x, y) and everything connected to it.
    void from_seed(int x, int y) {
        const int start = run_start(x, y), end = paint_run(start, y);
        push(start, end - 1, y + 1, 1);
        push(start, end - 1, y - 1, -1);
        while (top_ > 0) {
            const FillSpan span = stack_[--top_];
            scan(span.x1, span.x2, span.y, span.dy);
        }
    }

    // Takes up what a full stack left, until nothing is left.
    void finish() {
        while (pending_top_ <= pending_bottom_) {
            const int top = pending_top_, bottom = pending_bottom_;
            pending_top_ = MaxHeight;
            pending_bottom_ = -1;
            for (int y = top; y <= bottom; ++y)
                take_up_pending(y);
        }
    }

  private:
    // The visited pixels of a row: none while its stamp is old, else one run [lo, hi) while
    // run_lo >= 0 (most rows never hold more), else its bits.
    bool reached(int y) const { return visited_.row_stamp[y] == visited_.stamp; }
    const std::uint64_t* bits(int y) const { return visited_.bits.data() + y * FillWordsPerRow; }
    bool visited(int x, int y) const {
        if (!reached(y)) return false;
        const int lo = visited_.run_lo[y];
        return lo >= 0 ? x >= lo && x < visited_.run_hi[y] : Bit(bits(y), x);
    }
    // The first visited pixel in [x, to), or `to`.
    int next_visited(int x, int to, int y) const {
        if (!reached(y)) return to;
        const int lo = visited_.run_lo[y];
        if (lo < 0) return NextBit(bits(y), x, to, true);
        return x < lo ? std::min(lo, to) : x < visited_.run_hi[y] ? x : to;
    }
    // The first pixel in [x, to) not visited, or `to`.
    int next_unvisited(int x, int to, int y) const {
        if (!reached(y)) return x;
        const int lo = visited_.run_lo[y];
        if (lo < 0) return NextBit(bits(y), x, to, false);
        return x >= lo && x < visited_.run_hi[y] ? std::min<int>(visited_.run_hi[y], to) : x;
    }
    // The last visited pixel before x, or -1.
    int prev_visited(int x, int y) const {
        if (!reached(y)) return -1;
        const int lo = visited_.run_lo[y], hi = visited_.run_hi[y];
        if (lo < 0) return PrevSetBit(bits(y), x);
        return x >= hi ? hi - 1 : x > lo ? x - 1 : -1;
    }
    void mark_visited(int from, int to, int y) {
        auto& lo = visited_.run_lo[y];
        auto& hi = visited_.run_hi[y];
        std::uint64_t* row_bits = visited_.bits.data() + y * FillWordsPerRow;
        if (!reached(y)) {
            visited_.row_stamp[y] = visited_.stamp;
            lo = static_cast<std::int16_t>(from);
            hi = static_cast<std::int16_t>(to);
        } else if (lo >= 0 && from <= hi && to >= lo) { // one run still
            lo = static_cast<std::int16_t>(std::min<int>(lo, from));
            hi = static_cast<std::int16_t>(std::max<int>(hi, to));
        } else {
            if (lo >= 0) { // a second run: over to bits
                std::fill_n(row_bits, FillWordsPerRow, std::uint64_t{0});
                SetBits(row_bits, lo, hi);
                lo = -1;
            }
            SetBits(row_bits, from, to);
        }
    }
    const Colour* row(int y) const { return screen_.row(y); }

    bool open(int x, int y) const {
        return screen_.at(x, y) != border_ && !(Track && visited(x, y));
    }
    // Paints the open run from x and returns the first pixel after it that is not open.
    int paint_run(int x, int y) {
        if constexpr (!Track) return PaintUntil(screen_.row(y), x, screen_.width, border_, paint_);
        const int end =
            PaintUntil(screen_.row(y), x, next_visited(x, screen_.width, y), border_, paint_);
        mark_visited(x, end, y);
        return end;
    }
    // The first pixel of the open run that reaches x.
    int run_start(int x, int y) const {
        const int before = PrevEqual(row(y), x, border_);
        if constexpr (!Track) return before + 1;
        return std::max(before, prev_visited(x, y)) + 1;
    }
    // The first open pixel in [from, to), or `to`.
    int next_open(int from, int to, int y) const {
        int x = from;
        while (x < to) {
            x = NextDifferent(row(y), x, to, border_);
            if (x == to || !(Track && visited(x, y))) return x;
            x = next_unvisited(x, to, y);
        }
        return to;
    }

    void push(int x1, int x2, int y, int dy) {
        if (y < 0 || y >= screen_.height) return;
        if (top_ == stack_.size()) {
            // The run [x1, x2] of row y - dy is filled; its neighbours wait for finish().
            const int filled = y - dy;
            SetBits(pending_.data() + filled * FillWordsPerRow, x1, x2 + 1);
            pending_top_ = std::min(pending_top_, filled);
            pending_bottom_ = std::max(pending_bottom_, filled);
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
            const int end = paint_run(start, y);
            push(start, end - 1, y + dy, dy);
            if (start < x1) push(start, x1 - 1, y - dy, -dy);
            if (end - 1 > x2) push(x2 + 1, end - 1, y - dy, -dy);
            start = next_open(end + 1, x2 + 1, y);
        }
    }

    // A pending pixel is in the region, so an open pixel above or below it is too.
    void take_up_pending(int y) {
        std::uint64_t* row_pending = pending_.data() + y * FillWordsPerRow;
        for (int word = 0; word < FillWordsPerRow; ++word) {
            for (std::uint64_t set = std::exchange(row_pending[word], 0); set; set &= set - 1) {
                const int x = word * 64 + std::countr_zero(set);
                if (y > 0 && open(x, y - 1)) from_seed(x, y - 1);
                if (y + 1 < screen_.height && open(x, y + 1)) from_seed(x, y + 1);
            }
        }
    }

    Screen& screen_;
    Colour paint_, border_;
    FillVisited& visited_;
    FillRowBits& pending_;
    std::span<FillSpan> stack_;
    std::size_t top_ = 0;
    int pending_top_ = MaxHeight, pending_bottom_ = -1; // the rows that hold pending pixels
};

} // namespace

void SpanFill(Screen& screen, int x, int y, Colour paint, Colour border, FillScratch& scratch,
              std::size_t stack_capacity) {
    const auto run = [&](auto fill) {
        fill.from_seed(x, y);
        fill.finish();
    };
    if (paint == border)
        run(Fill<false>(screen, paint, border, scratch, stack_capacity));
    else
        run(Fill<true>(screen, paint, border, scratch, stack_capacity));
}

} // namespace screen
