#include "screen/painter/fill.h"

#include "screen/painter/scans.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace screen {

namespace {

using namespace scans;

// One run of the span fill. A pixel is open while it is not of the border colour and the fill
// has not reached it yet. When paint and border are one colour, a pixel reached has the border
// colour, and that says it all. When they differ, the paint colour cannot tell: pixels that had
// it before belong to the region as much as any, and the visited bits keep count instead.
template <bool Track> // paint and border differ: keep count of the visited pixels
class Fill {
  public:
    Fill(Framebuffer& framebuffer, Colour paint, Colour border, FillScratch& scratch,
         std::size_t stack_capacity)
        : framebuffer_(framebuffer), paint_(paint), border_(border), visited_(scratch.visited),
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

    // The rows painted on so far.
    RowSpan painted() const { return painted_; }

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
    const Colour* row(int y) const { return framebuffer_.row(y); }

    bool open(int x, int y) const {
        return framebuffer_.at(x, y) != border_ && !(Track && visited(x, y));
    }
    // Paints the open run from x and returns the first pixel after it that is not open.
    int paint_run(int x, int y) {
        painted_.add(y);
        if constexpr (!Track)
            return PaintUntil(framebuffer_.row(y), x, framebuffer_.width, border_, paint_);
        const int end = PaintUntil(framebuffer_.row(y), x, next_visited(x, framebuffer_.width, y),
                                   border_, paint_);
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
        if (y < 0 || y >= framebuffer_.height) return;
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
                if (y + 1 < framebuffer_.height && open(x, y + 1)) from_seed(x, y + 1);
            }
        }
    }

    Framebuffer& framebuffer_;
    Colour paint_, border_;
    FillVisited& visited_;
    FillRowBits& pending_;
    std::span<FillSpan> stack_;
    std::size_t top_ = 0;
    int pending_top_ = MaxHeight, pending_bottom_ = -1; // the rows that hold pending pixels
    RowSpan painted_;
};

} // namespace

RowSpan SpanFill(Framebuffer& framebuffer, int x, int y, Colour paint, Colour border,
                 FillScratch& scratch, std::size_t stack_capacity) {
    const auto run = [&](auto fill) {
        fill.from_seed(x, y);
        fill.finish();
        return fill.painted();
    };
    if (paint == border)
        return run(Fill<false>(framebuffer, paint, border, scratch, stack_capacity));
    return run(Fill<true>(framebuffer, paint, border, scratch, stack_capacity));
}

} // namespace screen
