// Any text at all as a DRAW script, on either screen: it must end, keep the pen within its bounds
// and never write a pixel outside the screen.
#include "screen/headless.h"
#include "screen/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static screen::HeadlessBackend backend({}, 0);
    static auto machine = std::make_unique<screen::Machine>(backend);
    if (size == 0) return 0;
    // The first byte picks the screen; the switch also clears the state the last input left.
    machine->SCREEN(data[0] & 1 ? 12 : 7);
    machine->SCREEN(data[0] & 1 ? 7 : 12);
    machine->DRAW(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    const auto& g = machine->graphics();
    constexpr int Limit = 1 << 24;
    if (std::abs(g.point_x) > Limit || std::abs(g.point_y) > Limit || g.colour < 0 ||
        g.colour > 15 || g.scale < 0 || g.scale > 255 || g.angle < -360 || g.angle > 360 ||
        g.pen_fraction_x < 0 || g.pen_fraction_x > 255 || g.pen_fraction_y < 0 ||
        g.pen_fraction_y > 255)
        std::abort();
    const auto& s = machine->screen();
    const auto used = s.pixels.begin() + s.width * s.height;
    if (std::any_of(used, s.pixels.end(), [](auto p) { return p != 0; })) std::abort();
    return 0;
}
