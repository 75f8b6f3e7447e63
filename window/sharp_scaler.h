#pragma once
// The screen scaled to a viewport on the processor, for renderers without a graphics card:
// nearest-neighbour by the largest whole factors, then a linear step for what remains, so that
// whole factors are exact and any other scale blurs each edge between pixels over at most one
// pixel. The result is what the graphics-card path draws with its two textures.

#include "screen/framebuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace window {

class SharpScaler {
  public:
    // The output rows that changed.
    struct Band {
        int first = 0, count = 0;
    };

    // Brings the picture (width x height pixels 0x00RRGGBB, row by row) up to date with the
    // screen, and returns the rows it drew. Only rows whose screen rows changed since the last
    // call are drawn again: an animation changes a small part of the screen, and at its pace
    // redrawing the rest would be most of the window's work.
    Band update(const screen::Framebuffer& framebuffer, int width, int height);
    // The same, drawn into the caller's pixels, `pitch` pixels from one row to the next (a
    // window's own surface, so that no picture of the window's size is kept here). Rows that
    // did not change are left as they are: the caller invalidates when they are lost.
    Band update(const screen::Framebuffer& framebuffer, int width, int height, std::uint32_t* into,
                std::ptrdiff_t pitch);
    // The same in two steps, for a caller that sends the picture a few rows at a time and keeps
    // none of it: prepare() takes in the framebuffer and returns the rows that changed (all of
    // them after invalidate() or a new size), and draw_row() draws one of them into `line`. Rows
    // go top to bottom, so that a screen row blended into two output rows is looked up once.
    Band prepare(const screen::Framebuffer& framebuffer, int width, int height);
    bool row_changed(int y) const;
    void draw_row(const screen::Framebuffer& framebuffer, int y, std::uint32_t* line);
    // Only these screen rows can have changed since the last update: the next one compares no
    // others (after which all rows count again).
    void only_drawn(screen::RowSpan rows) { drawn_ = rows; }
    // The rows the last update drew.
    Band changed() const { return band_; }
    // The framebuffer as the last update drew it: given as the framebuffer, everything is drawn
    // again from it (after invalidate()).
    const screen::Framebuffer& shown() const { return previous_; }
    // The picture of the update that kept it here.
    const std::uint32_t* pixels() const { return out_.data(); }
    // The next update draws everything.
    void invalidate() { valid_ = false; }

  private:
    // Where one output pixel takes its colour along an axis: from source pixels a and b, with
    // b weighing `weight` 256ths.
    struct Tap {
        int a, b, weight;
    };
    static void plan(int source, int target, std::vector<Tap>& taps);
    void blend_row(const screen::Framebuffer& framebuffer, int y, std::uint32_t* into) const;

    int source_w_ = 0, source_h_ = 0, target_w_ = 0, target_h_ = 0;
    std::vector<Tap> columns_, rows_;
    int column_factor_ = 0; // each screen pixel widened to this many, with no blend; else 0
    std::vector<std::uint32_t> out_, upper_, lower_;
    int upper_row_ = -1, lower_row_ = -1;
    // The last row drawn straight from one screen row, which the next may repeat.
    int straight_row_ = -1;
    const std::uint32_t* straight_line_ = nullptr;
    bool valid_ = false;
    screen::RowSpan drawn_{0, screen::MaxHeight - 1};
    Band band_;
    screen::Framebuffer previous_;
    std::array<bool, screen::MaxHeight> changed_{};
};

} // namespace window
