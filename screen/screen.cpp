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

Machine::Machine(Backend& backend) : backend_(backend), keys_(backend) {
    screen_.mode = 0; // so that the first SCREEN is a switch
    SCREEN(12);
}

void Machine::reset_graphics_state() {
    graphics_.point_x = screen_.width / 2;
    graphics_.point_y = screen_.height / 2;
    graphics_.scale = 0;
    graphics_.angle = 0;
    graphics_.pen_fraction_x = 128;
    graphics_.pen_fraction_y = 128;
}

void Machine::SCREEN(int mode) {
    if (mode != 12 && mode != 7) return;
    if (mode == screen_.mode) return; // naming the mode in force does nothing
    screen_.mode = mode;
    screen_.width = mode == 12 ? 640 : 320;
    screen_.height = mode == 12 ? 480 : 200;
    screen_.pixels.fill(0);
    reset_graphics_state();
    graphics_.colour = 15;
    text_ = TextState{};
    dirty_ = true;
}

// The drawing colour becomes the text colour, and the text cursor goes home to row 1, column 1,
// as on a fresh screen; the text colour itself stays.
void Machine::CLS() {
    std::fill_n(screen_.pixels.begin(), screen_.width * screen_.height, Colour{0});
    reset_graphics_state();
    graphics_.colour = text_.colour;
    text_.row = 1;
    text_.column = 1;
    dirty_ = true;
}

void Machine::set_pixel(int x, int y, Colour colour) {
    if (!screen_.contains(x, y)) return;
    screen_.at(x, y) = colour;
    dirty_ = true;
}

void Machine::PSET(float x, float y, int colour) {
    graphics_.colour = ToColour(colour);
    PSET(x, y);
}

void Machine::PSET(float x, float y) {
    graphics_.point_x = ToPixel(x);
    graphics_.point_y = ToPixel(y);
    graphics_.pen_fraction_x = graphics_.pen_fraction_y = 128;
    set_pixel(graphics_.point_x, graphics_.point_y, static_cast<Colour>(graphics_.colour));
}

void Machine::show() {
    if (!dirty_) return;
    backend_.present(screen_);
    dirty_ = false;
}

void Machine::END() {
    throw ProgramEnd{ProgramEnd::Why::End};
}

} // namespace screen
