#pragma once
// The grid of text cells laid over the screen: 8 pixels wide, 16 high on the 640x480 screen
// (80 columns, 30 rows) and 8 high on the 320x200 one (40 columns, 25 rows).

#include "screen/framebuffer.h"
#include "screen/modes.h"

namespace screen {

inline constexpr int CellWidth = 8;
inline int CellHeight(const Framebuffer& framebuffer) {
    return ModeOf(framebuffer).cell_height;
}
inline int TextColumns(const Framebuffer& framebuffer) {
    return framebuffer.width / CellWidth;
}
inline int TextRows(const Framebuffer& framebuffer) {
    return framebuffer.height / CellHeight(framebuffer);
}

} // namespace screen
