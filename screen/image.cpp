#include "screen/machine.h"

namespace screen {

std::size_t Machine::ImageBytes(int width, int height) {
    return Painter::PictureBytes(width, height);
}

// GET and PUT copy pixels and draw nothing: the current point and colour stay those of the last
// drawing statement.
bool Machine::GET(float x1, float y1, float x2, float y2, std::span<std::uint8_t> buffer) {
    return canvas_.painter.get(
        Rect::Spanning({ToPixel(x1), ToPixel(y1)}, {ToPixel(x2), ToPixel(y2)}), buffer);
}

void Machine::PUT(float x, float y, std::span<const std::uint8_t> buffer) {
    canvas_.painter.put({ToPixel(x), ToPixel(y)}, buffer);
}

} // namespace screen
