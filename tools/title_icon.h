#pragma once
// The game's icon at every size a desktop asks for, made at build time (icon_png): the title
// car, as the game's own BuildTitleCar draws it, from 128 pixels up; below that a car drawn for
// the size, pixel by pixel, since the title car's long, low outline shrinks to a sliver there.
// Each is sharp (no blended pixels), in the game's colours, with a dark outline that keeps it
// apart from any background.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace icon {

struct Icon {
    static constexpr int Size = 256;
    // 0xAARRGGBB, row by row; the black around the car is transparent.
    std::array<std::uint32_t, Size * Size> argb{};
    bool empty = true; // nothing was drawn
};

// The title car at one icon pixel a screen pixel, in the middle, without an outline.
std::unique_ptr<Icon> TitleCarIcon();

// The smallest size that shows the title car itself rather than the car drawn for small icons.
inline constexpr int TitleCarFrom = 128;
// The outline's colour, a colour of the game's.
inline constexpr std::uint32_t Outline = 0xFF000000u;

// The icon at size x size pixels (0xAARRGGBB, row by row): the car as wide as the icon allows
// inside its outline. Empty for a size below 16 or above 4096.
std::vector<std::uint32_t> IconAt(const Icon& title_car, int size);

} // namespace icon
