/*
 * Scales a palette-indexed screen to 32-bit pixels of another size; when enlarging, only output
 * pixels that fall across the edge of two source pixels are blended. prepare() comes first: it
 * plans the columns and rows anew for a new size, compares the screen with the copy kept from last
 * time, and gives the band of output rows to renew. draw_row() then makes one output row from one
 * or two source rows. update() does both, into a buffer that must still hold the previous result.
 */
#include "window/sharp_scaler.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {
// Sized to follow the picture down as well as up.
template <typename T> void Fit(std::vector<T>& v, std::size_t size) {
    v.resize(size);
    // resize() to a smaller size keeps the old memory, so a much smaller picture has to ask for
    // its release.
    if (v.capacity() > size * 2) v.shrink_to_fit();
}
} // namespace

// Gives each output position two source positions and the second one's share in 256ths. For source
// 2 and target 5 the factor is 2 and texels 4: output 2 samples at 2.5 * 4 / 5 - 0.5 = 1.5,
// halfway between texels 1 and 2, hence {0, 1, 128}. Its neighbours fall within one source pixel
// and get weight 0.
void SharpScaler::plan(int source, int target, std::vector<Tap>& taps) {
    Fit(taps, static_cast<std::size_t>(target));
    const int factor = std::max(1, target / source);
    const int texels = source * factor; // the whole-factor enlargement
    for (int x = 0; x < target; ++x) {
        // The centre of output pixel x in the enlargement, less half a texel: where a linear
        // filter samples it.
        const double u = (x + 0.5) * texels / target - 0.5;
        const int t0 = std::clamp(static_cast<int>(std::floor(u)), 0, texels - 1);
        const int t1 = std::min(t0 + 1, texels - 1);
        // At the first edge u can be negative (-0.1 for output 0 of that example); the clamp makes
        // it the first pixel alone.
        const int weight = std::clamp(static_cast<int>(std::lround((u - t0) * 256)), 0, 256);
        taps[static_cast<std::size_t>(x)] = {t0 / factor, t1 / factor,
                                             t1 / factor == t0 / factor ? 0 : weight};
    }
}

namespace {
// Red and blue blend together in one multiplication, green in another.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
    // The weights add up to 256, so the largest sum, 0xFF00FF * 256, still fits 32 bits and blue
    // never carries into red. The top byte comes out zero.
    const auto w = static_cast<std::uint32_t>(weight), v = 256 - w;
    const std::uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8 & 0xFF00FF;
    const std::uint32_t g = ((a & 0xFF00) * v + (b & 0xFF00) * w) >> 8 & 0xFF00;
    return rb | g;
}
} // namespace

void SharpScaler::blend_row(const screen::Framebuffer& framebuffer, int y,
                            std::uint32_t* into) const {
    const screen::Colour* row = framebuffer.row(y);
    const auto& palette = screen::Palette;
    std::uint32_t* out = into;
    // The factor is 0 where the width is no whole multiple of the source's, and only then are the
    // column taps read.
    if (column_factor_ == 1) {
        for (int x = 0; x < target_w_; ++x)
            out[x] = palette[row[x] & 15];
        return;
    }
    if (column_factor_ > 1) {
        for (int x = 0; x < source_w_; ++x, out += column_factor_)
            std::fill_n(out, column_factor_, palette[row[x] & 15]);
        return;
    }
    const Tap* tap = columns_.data();
    for (int x = 0; x < target_w_; ++x, ++tap) {
        const std::uint32_t a = palette[row[tap->a] & 15];
        out[x] = tap->weight == 0 ? a : Mix(a, palette[row[tap->b] & 15], tap->weight);
    }
}

SharpScaler::Band SharpScaler::update(const screen::Framebuffer& framebuffer, int width,
                                      int height) {
    if (width <= 0 || height <= 0) return {};
    Fit(out_, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return update(framebuffer, width, height, out_.data(), width);
}

SharpScaler::Band SharpScaler::update(const screen::Framebuffer& framebuffer, int width, int height,
                                      std::uint32_t* into, std::ptrdiff_t pitch) {
    const Band band = prepare(framebuffer, width, height);
    // The band may hold unchanged rows between changed ones; those stay as the buffer has them.
    // The pitch counts pixels, not bytes.
    for (int y = band.first; y < band.first + band.count; ++y)
        if (row_changed(y)) draw_row(framebuffer, y, into + static_cast<std::ptrdiff_t>(y) * pitch);
    return band;
}

SharpScaler::Band SharpScaler::prepare(const screen::Framebuffer& framebuffer, int width,
                                       int height) {
    band_ = {};
    // The rows kept from the last call may show contents that have changed since.
    upper_row_ = lower_row_ = straight_row_ = -1;
    if (width <= 0 || height <= 0) return band_;
    if (framebuffer.width != source_w_ || width != target_w_) {
        source_w_ = framebuffer.width, target_w_ = width;
        plan(source_w_, target_w_, columns_);
        column_factor_ = width % source_w_ == 0 ? width / source_w_ : 0;
        Fit(upper_, static_cast<std::size_t>(width));
        Fit(lower_, static_cast<std::size_t>(width));
        valid_ = false;
    }
    if (framebuffer.height != source_h_ || height != target_h_) {
        source_h_ = framebuffer.height, target_h_ = height;
        plan(source_h_, target_h_, rows_);
        valid_ = false;
    }
    // Given its own copy, there is nothing to compare, and std::copy must not write a range onto
    // itself: rows then count as changed only after a new plan or other loss of validity.
    const bool own = &framebuffer == &previous_;
    if (!own)
        previous_.mode = framebuffer.mode, previous_.width = source_w_,
        previous_.height = source_h_;
    const auto row_bytes = static_cast<std::size_t>(source_w_);
    for (int y = 0; y < source_h_; ++y) {
        const screen::Colour* now = framebuffer.row(y);
        screen::Colour* before = previous_.row(y);
        const bool drawn = y >= drawn_.top && y <= drawn_.bottom;
        changed_[static_cast<std::size_t>(y)] =
            !valid_ || (!own && drawn && !std::equal(now, now + row_bytes, before));
        if (changed_[static_cast<std::size_t>(y)] && !own) std::copy(now, now + row_bytes, before);
    }
    valid_ = true;
    // The narrowing to drawn rows holds for one call; the next compares every row unless told
    // otherwise.
    drawn_ = {0, screen::MaxHeight - 1};

    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
        if (!row_changed(y)) continue;
        if (first < 0) first = y;
        last = y;
    }
    if (first >= 0) band_ = {first, last - first + 1};
    return band_;
}

// The second row counts even at weight 0, which can cost a needless redraw but never misses a
// change.
bool SharpScaler::row_changed(int y) const {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    return changed_[static_cast<std::size_t>(tap.a)] || changed_[static_cast<std::size_t>(tap.b)];
}

// Needs prepare() first, for the same picture. The line drawn last must stay intact until the next
// call, which may copy from it.
void SharpScaler::draw_row(const screen::Framebuffer& framebuffer, int y, std::uint32_t* line) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (tap.weight == 0 && tap.a != upper_row_ && tap.a != lower_row_) {
        // Most rows show one screen row alone: straight to the output, or copied from the row
        // above where it showed the same.
        if (tap.a != straight_row_)
            blend_row(framebuffer, tap.a, line);
        else if (line != straight_line_)
            std::copy_n(straight_line_, target_w_, line);
        straight_row_ = tap.a, straight_line_ = line;
        return;
    }
    // Going down the picture, the lower row of one blend is often the upper of the next: after
    // rows 1 and 2 come 2 and 3. Swapping the vectors saves converting row 2 again.
    if (upper_row_ != tap.a) {
        if (lower_row_ == tap.a)
            std::swap(upper_, lower_), std::swap(upper_row_, lower_row_);
        else
            blend_row(framebuffer, tap.a, upper_.data()), upper_row_ = tap.a;
    }
    if (tap.weight == 0) {
        std::copy(upper_.begin(), upper_.end(), line);
        return;
    }
    if (lower_row_ != tap.b) blend_row(framebuffer, tap.b, lower_.data()), lower_row_ = tap.b;
    for (int x = 0; x < target_w_; ++x)
        line[x] = Mix(upper_[static_cast<std::size_t>(x)], lower_[static_cast<std::size_t>(x)],
                      tap.weight);
}

} // namespace window
