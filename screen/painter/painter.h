#pragma once
// The painter under the machine's statements: it draws in whole pixels on a framebuffer it is
// lent, which outlives it. Every figure is cut off at the screen's edges, once, where it starts;
// and every drawing notes that the framebuffer has changed, so that the machine knows when to
// show it.

#include "screen/framebuffer.h"
#include "screen/modes.h"
#include "screen/painter/fill.h"
#include "screen/painter/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace screen {

// Each offset of a ring from its centre is scaled by these, in 1/256.
struct RingScale {
    std::int64_t x = 256, y = 256;
};

// The part of a ring an arc keeps: the ring's pixel nearest the start angle, the one nearest
// the end angle, and every pixel counterclockwise between them. Angles are radians from the
// right, counterclockwise, 0 and up. Either end may also have a radius drawn to it.
struct RingArc {
    double start = 0, end = 0;
    bool radius_to_start = false, radius_to_end = false;
};

class Painter {
  public:
    // Draws on `framebuffer` as it stands; everything on it counts as not yet shown.
    explicit Painter(Framebuffer& framebuffer) : framebuffer_(&framebuffer) {}
    // Where `other` stands (what it has drawn and not shown), drawing on `onto`.
    Painter(const Painter& other, Framebuffer& onto)
        : framebuffer_(&onto), changed_(other.changed_) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    const Framebuffer& framebuffer() const { return *framebuffer_; }
    Rect bounds() const { return {0, 0, framebuffer_->width - 1, framebuffer_->height - 1}; }

    // A blank screen in this mode.
    void switch_mode(const ScreenMode& mode);
    void clear();

    void pixel(Point at, Colour colour) {
        if (!bounds().contains(at)) return;
        framebuffer_->at(at.x, at.y) = colour;
        changed_ = true;
        framebuffer_->drawn.add(at.y);
    }
    // A line runs from its left end. Pixel j along the longer axis (j = 0 .. long) is offset
    // floor(j * short / long + 3/4) along the shorter one, stepping toward the other end.
    void line(Point from, Point to, Colour colour);
    void fill(const Rect& rect, Colour colour) {
        mark_changed();
        const Rect on_screen = rect.intersected(bounds());
        if (on_screen.empty()) return;
        mark_changed(on_screen.top, on_screen.bottom);
        const auto width = static_cast<std::size_t>(on_screen.width());
        for (int y = on_screen.top; y <= on_screen.bottom; ++y)
            std::memset(framebuffer_->row(y) + on_screen.left, colour, width);
    }
    // The midpoint circle's ring round `centre`, or the arc of it.
    void ring(Point centre, std::int64_t radius, RingScale scale, const std::optional<RingArc>& arc,
              Colour colour);
    // Colours the 4-connected region of pixels other than `border` round `seed`; nothing when
    // the seed is off the screen or of the border colour.
    void span_fill(Point seed, Colour paint, Colour border);

    // The planar picture layout of GET and PUT: 16-bit width, 16-bit height, then per row four
    // colour planes (bit 0 first) of ceil(width/8) bytes, the leftmost pixel in the high bit.
    static std::size_t picture_bytes(int width, int height);
    // False (and nothing stored) unless all of `rect` is on the screen and `buffer` holds it.
    bool get(const Rect& rect, std::span<std::uint8_t> buffer) const;
    // The picture's top left at `at`; nothing when the picture is shorter than its header says.
    void put(Point at, std::span<const std::uint8_t> picture);

    // The glyph in the text cell whose top left pixel is `at`, in ink on colour 0.
    void glyph(std::uint8_t byte, Point at, Colour ink);
    // Moves every pixel up by `rows`; the rows that come in at the bottom are colour 0.
    void scroll_up(int rows);

    // Whether anything has been drawn since the screen was last shown.
    bool changed() const { return changed_; }
    void shown() {
        changed_ = false;
        framebuffer_->drawn = {};
    }

  private:
    // The one place where a drawing is noted. A figure that lies wholly off the screen counts
    // too where its statement always draws (a line, a box, text), so that the frames shown do
    // not depend on where the figures fell.
    void mark_changed() { changed_ = true; }
    // The same, for a figure that drew on rows top to bottom (cut to the screen here).
    void mark_changed(std::int64_t top, std::int64_t bottom) {
        changed_ = true;
        top = std::max<std::int64_t>(top, 0);
        bottom = std::min<std::int64_t>(bottom, framebuffer_->height - 1);
        if (top <= bottom)
            framebuffer_->drawn.add({static_cast<int>(top), static_cast<int>(bottom)});
    }
    void mark_all_changed() { mark_changed(0, framebuffer_->height - 1); }

    Framebuffer* framebuffer_;
    bool changed_ = true;
    FillScratch fill_; // the span fill's visited bits and stack
};

} // namespace screen
