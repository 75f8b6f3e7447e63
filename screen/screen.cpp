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

void Machine::SCREEN(int number) {
    const ScreenMode* mode = FindMode(number);
    if (!mode || number == screen().mode) return; // naming the mode in force does nothing
    canvas_.painter.switch_mode(*mode);
    reset_graphics_state();
    graphics_.colour = 15;
    text_ = TextState{};
}

// The drawing colour becomes the text colour, and the text cursor goes home to row 1, column 1,
// as on a fresh screen; the text colour itself stays.
void Machine::CLS() {
    canvas_.painter.clear();
    reset_graphics_state();
    graphics_.colour = text_.colour;
    text_.row = 1;
    text_.column = 1;
}

void Machine::PSET(float x, float y, int colour) {
    graphics_.colour = ToColour(colour);
    PSET(x, y);
}

void Machine::PSET(float x, float y) {
    const Point at{ToPixel(x), ToPixel(y)};
    graphics_.use_point(at);
    canvas_.painter.pixel(at, static_cast<Colour>(graphics_.colour));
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
