/*
 * Draws random numbers by stepping one seedable state.
 */
#include "screen/machine.h"

namespace screen {

// TODO(random): the generator.
float Machine::RND() {
    random_state_ = random_state_ * 1664525u + 1013904223u;
    // 24 bits fit a float exactly, keeping results below 1.
    return static_cast<float>(random_state_ >> 8) / 16777216.0f;
}

void Machine::RANDOMIZE(double seed) {
    // A fixed seed overrides the argument; fractions are dropped.
    random_state_ = static_cast<std::uint32_t>(static_cast<long long>(fixed_seed_.value_or(seed)));
}

double Machine::TIMER() { return backend_.time_of_day(); }

} // namespace screen
