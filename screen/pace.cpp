#include "screen/machine.h"

#include <algorithm>

namespace screen {

void Machine::frame(float rate) {
    show();
    const double now = backend_->clock();
    const double period = rate > 0 ? 1.0 / rate : 0.0;
    // A late frame starts the clock again rather than racing to catch up.
    next_tick_ = std::max(next_tick_ + period, now);
    if (next_tick_ > now + period) next_tick_ = now + period;
    backend_->sleep_until(next_tick_);
}

void Machine::pause(float seconds) {
    show();
    const double until = backend_->clock() + std::max(0.0f, seconds);
    backend_->sleep_until(until);
    next_tick_ = until;
}

} // namespace screen
