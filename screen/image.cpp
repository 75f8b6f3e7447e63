#include "screen/machine.h"

namespace screen {

std::size_t Machine::ImageBytes(int width, int height) {
    return 4 + static_cast<std::size_t>(height) * 4 * ((static_cast<std::size_t>(width) + 7) / 8);
}

// TODO(image): the planar layout.
bool Machine::GET(float x1, float y1, float x2, float y2, std::span<std::uint8_t> buffer) {
    (void)x1, (void)y1, (void)x2, (void)y2, (void)buffer;
    return false;
}

void Machine::PUT(float x, float y, std::span<const std::uint8_t> buffer) {
    (void)x, (void)y, (void)buffer;
}

} // namespace screen
