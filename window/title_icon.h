#pragma once
// The window's and the desktop's icon: the title car, drawn by the game's own BuildTitleCar on a
// machine of its own, so that the icon is always the car the game shows.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace window {

struct Icon {
    static constexpr int Size = 256;
    // 0xAARRGGBB, row by row; the black around the car is transparent.
    std::array<std::uint32_t, Size * Size> argb{};
    bool empty = true; // nothing was drawn
};

std::unique_ptr<Icon> TitleCarIcon();

// The icon at size x size pixels (0xAARRGGBB, row by row), each pixel the nearest one of the
// icon's own: the car stays sharp at every size a desktop asks for, and twice the size is every
// pixel doubled.
std::vector<std::uint32_t> ScaledIcon(const Icon& icon, int size);

} // namespace window
