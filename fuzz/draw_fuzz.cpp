<<<<<<< HEAD
// Any text at all through DRAW, in either mode, in up to four statements that hand their pen,
// scale and angle on to one another: it must end, keep its drawing on the screen and its
// state in range, and draw the same picture every time.
#include "fuzz/fuzz_support.h"
#include "screen/headless.h"
#include "screen/machine.h"

#include <memory>
#include <string_view>

namespace {

std::unique_ptr<screen::Machine> Draw(screen::Backend& backend, int mode, std::string_view texts) {
    auto machine = std::make_unique<screen::Machine>(backend);
    machine->SCREEN(mode);
    // A byte 0 ends one statement and starts the next.
    for (int statements = 0; statements < 4 && !texts.empty(); ++statements) {
        const std::size_t end = texts.find('\0');
        machine->DRAW(texts.substr(0, end));
        fuzz::RequireSaneMachine(*machine);
        texts = end == std::string_view::npos ? std::string_view{} : texts.substr(end + 1);
    }
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] & 1 ? 7 : 12;
    const std::string_view texts(reinterpret_cast<const char*>(data + 1), size - 1);
    screen::HeadlessBackend backend({}, 0);
    const auto first = Draw(backend, mode, texts);
    const auto again = Draw(backend, mode, texts);
    fuzz::Require(first->screen().pixels == again->screen().pixels, "DRAW draws the same each time");
=======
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
>>>>>>> main
    return 0;
}
