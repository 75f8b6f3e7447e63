/*
 * Connects a machine to its backend, resets its graphics state and presents the framebuffer when
 * it has changed.
 */
#include "screen/machine.h"

namespace screen {

Machine::Machine(Backend& backend) : backend_(&backend) {
    backend_->connect(&keys_);
    canvas_.painter.switch_mode(ScreenModes[0]);
    reset_graphics_state();
}

Machine::Machine(const Machine& from, Backend& backend) : Machine(from) {
    // The plain copy still points at the backend of `from`.
    backend_ = &backend;
    backend_->connect(&keys_);
}

void Machine::reset_graphics_state() {
    // The mode must be set first: 320x200 gives (160, 100).
    graphics_.use_point({framebuffer().width / 2, framebuffer().height / 2});
    graphics_.scale = 0;
    graphics_.angle = 0;
}

void Machine::show() {
    if (!canvas_.painter.changed()) return;
    backend_->present(framebuffer());
    canvas_.painter.shown();
}

void Machine::END() {
    throw ProgramEnd{ProgramEnd::Why::End};
}

} // namespace screen
