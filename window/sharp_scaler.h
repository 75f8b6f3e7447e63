#pragma once
// The screen scaled to a viewport on the processor, for renderers without a graphics card:
// nearest-neighbour by the largest whole factors, then a linear step for what remains, so that
// whole factors are exact and any other scale blurs each edge between pixels over at most one
// pixel. The result is what the graphics-card path draws with its two textures.

#include "screen/screen.h"

#include <cstdint>
#include <vector>

namespace window {

class SharpScaler {
  public:
    // Fills `out` (width x height pixels 0x00RRGGBB, rows `pitch` pixels apart) with the screen.
    void scale(const screen::Screen& screen, int width, int height, std::uint32_t* out, int pitch);

  private:
    // Where one output pixel takes its colour along an axis: from source pixels a and b, with
    // b weighing `weight` 256ths.
    struct Tap {
        int a, b, weight;
    };
    static void Plan(int source, int target, std::vector<Tap>& taps);
    void blend_row(const screen::Screen& screen, int y, std::uint32_t* into) const;

    int source_w_ = 0, source_h_ = 0, target_w_ = 0, target_h_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint32_t> upper_, lower_;
    int upper_row_ = -1, lower_row_ = -1;
};

} // namespace window
