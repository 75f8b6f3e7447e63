// Any text at all through DRAW, in either mode, in up to four statements that hand their pen,
// scale and angle on to one another: it must end, keep its drawing on the screen and its
// state in range, and draw the same picture every time.
#include "fuzz/fuzz_support.h"
#include "headless/headless_backend.h"
#include "screen/machine.h"

#include <cstdlib>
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
        const auto& g = machine->graphics();
        constexpr int PenLimit = 1 << 24;
        fuzz::Require(std::abs(g.point_x) <= PenLimit && std::abs(g.point_y) <= PenLimit,
                      "the pen stays within its bounds");
        texts = end == std::string_view::npos ? std::string_view{} : texts.substr(end + 1);
    }
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] & 1 ? 7 : 12;
    const std::string_view texts(reinterpret_cast<const char*>(data + 1), size - 1);
    headless::HeadlessBackend backend({}, 0);
    const auto first = Draw(backend, mode, texts);
    const auto again = Draw(backend, mode, texts);
    fuzz::Require(first->framebuffer().pixels == again->framebuffer().pixels,
                  "DRAW draws the same each time");
    return 0;
}
