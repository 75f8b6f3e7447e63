#pragma once
// The window's icon: the desktop's at 256x256, made at build time by icon_png --source (the
// drawing is the build's, in tools/title_icon.cpp; the window only shows it).

#include <cstdint>
#include <span>

namespace window {

inline constexpr int TitleIconSize = 256;

// 0xAARRGGBB, row by row; transparent around the car.
std::span<const std::uint32_t> TitleIcon();

} // namespace window
