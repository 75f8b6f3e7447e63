#include "screen/machine.h"
#include "screen/text/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

// The generator is PCG32 (a 64-bit linear congruential state, each output a permuted
// xorshift of it): small, fast, with no weak low bits and a period of 2^64, so any number of
// dice and fireworks in a run draw from one stream without repeating.
namespace {
constexpr std::uint64_t Multiplier = 6364136223846793005u;
constexpr std::uint64_t Increment = 1442695040888963407u;

std::uint32_t Next(std::uint64_t& state) {
    const std::uint64_t old = state;
    state = old * Multiplier + Increment;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<unsigned>(old >> 59u);
    return std::rotr(xorshifted, static_cast<int>(rotation));
}
} // namespace

// The top 24 bits, which a float holds exactly: the largest value is 1 - 2^-24, and a product
// such as RND * 6 rounds to a float still below 6.
float Machine::RND() {
    return static_cast<float>(Next(random_state_) >> 8) / 16777216.0f;
}

// Every bit of the seed counts, so seeds a hundredth of a second apart start apart.
void Machine::RANDOMIZE(double seed) {
    double value = fixed_seed_.value_or(seed);
    if (value == 0) value = 0; // -0 seeds as 0
    random_state_ = 0;
    Next(random_state_);
    random_state_ += BitsOf(value);
    Next(random_state_);
}

// TIMER counts in whole hundredths of a second.
double Machine::TIMER() {
    return std::floor(backend_->time_of_day() * 100) / 100;
}

} // namespace screen
