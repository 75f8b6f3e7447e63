// Any bytes as a run of PSET, LINE, CIRCLE and PAINT statements with any numbers at all (NaN,
// infinities, huge values), on either screen: every statement must end, never write a pixel
// outside the screen or a colour above 15, and every PAINT must colour exactly the region that
// a plain flood fill finds.
#include "screen/headless.h"
#include "screen/machine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Half the time a small whole number near the screen, else any 32-bit pattern.
    float number() {
        if (byte() & 1) return static_cast<float>(static_cast<int>(byte()) * 3 - 100);
        std::array<std::uint8_t, 4> bytes{byte(), byte(), byte(), byte()};
        float value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void ReferenceFill(screen::Screen& s, int x, int y, screen::Colour paint, screen::Colour border) {
    std::vector<bool> seen(static_cast<std::size_t>(s.width * s.height));
    std::deque<std::pair<int, int>> queue{{x, y}};
    seen[static_cast<std::size_t>(y * s.width + x)] = true;
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        s.at(px, py) = paint;
        const std::pair<int, int> near[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& [nx, ny] : near) {
            if (!s.contains(nx, ny) || s.at(nx, ny) == border) continue;
            const auto i = static_cast<std::size_t>(ny * s.width + nx);
            if (!seen[i]) seen[i] = true, queue.emplace_back(nx, ny);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static screen::HeadlessBackend backend({}, 0);
    static auto machine = std::make_unique<screen::Machine>(backend);
    static auto expected = std::make_unique<screen::Screen>();
    Input in(data, size);
    const int mode = in.byte() & 1 ? 12 : 7;
    machine->SCREEN(mode == 12 ? 7 : 12); // a switch clears what the last input left
    machine->SCREEN(mode);
    for (int statement = 0; statement < 64 && !in.empty(); ++statement) {
        const std::uint8_t op = in.byte();
        const int colour = in.byte() % 20;
        const float x = in.number(), y = in.number();
        switch (op % 6) {
        case 0:
            machine->PSET(x, y, colour);
            break;
        case 1:
        case 2: {
            const float x2 = in.number(), y2 = in.number();
            machine->LINE(x, y, x2, y2, colour, static_cast<screen::LineShape>(in.byte() % 3));
            break;
        }
        case 3: {
            const float r = in.number();
            screen::CircleArc arc;
            const std::uint8_t parts = in.byte();
            if (parts & 1) arc.start = in.number();
            if (parts & 2) arc.end = in.number();
            if (parts & 4) arc.aspect = in.number();
            machine->CIRCLE(x, y, r, colour, arc);
            break;
        }
        default: {
            const int border = op % 6 == 4 ? colour : in.byte() % 20;
            const int px = screen::ToPixel(x), py = screen::ToPixel(y);
            const screen::Colour b = screen::ToColour(border);
            *expected = machine->screen();
            if (expected->contains(px, py) && expected->at(px, py) != b)
                ReferenceFill(*expected, px, py, screen::ToColour(colour), b);
            machine->PAINT(x, y, colour, border);
            if (machine->screen().pixels != expected->pixels) std::abort();
            break;
        }
        }
    }
    const auto& s = machine->screen();
    const auto used = s.pixels.begin() + s.width * s.height;
    if (std::any_of(s.pixels.begin(), used, [](auto p) { return p > 15; })) std::abort();
    if (std::any_of(used, s.pixels.end(), [](auto p) { return p != 0; })) std::abort();
    return 0;
}
