#include "screen/machine.h"

#include <algorithm>
#include <cmath>

namespace screen {

namespace {
// Far enough off the screen for any figure, near enough that sums of a few stay in an int.
constexpr float PixelLimit = 1 << 24;
} // namespace

int ToPixel(float value) {
    if (std::isnan(value)) return 0;
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::clamp(value, -PixelLimit, PixelLimit)));
}

Colour ToColour(int colour) {
    return static_cast<Colour>(std::clamp(colour, 0, 15));
}

Machine::Machine(Backend& backend) : backend_(&backend) {
    backend_->connect(&keys_);
    canvas_.painter.switch_mode(ScreenModes[0]);
    reset_graphics_state();
}

Machine::Machine(const Machine& from, Backend& backend) : Machine(from) {
    backend_ = &backend;
    backend_->connect(&keys_);
}

void Machine::reset_graphics_state() {
    graphics_.use_point({screen().width / 2, screen().height / 2});
    graphics_.scale = 0;
    graphics_.angle = 0;
}

void Machine::show() {
    if (!canvas_.painter.changed()) return;
    backend_->present(screen());
    canvas_.painter.shown();
}

void Machine::END() {
    throw ProgramEnd{ProgramEnd::Why::End};
}

} // namespace screen
