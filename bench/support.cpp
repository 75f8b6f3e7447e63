/*
 * Plays scripted games on the headless screen and cuts their running time into frames. The
 * stopwatch stands between the machine and the headless backend: at each sleep or wait for a key
 * it closes a lap, forwards the call and restarts, so time spent in the backend's wait is left
 * out. It reads the offsets from the same game state the program is changing, so the state must
 * outlive it.
 */
#include "bench/support.h"

#include "game/program.h"
#include "presentation/presentation.h"
#include "runner/key_script.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {

std::vector<headless::ScriptKey> LoadScript(const std::string& name) {
    const std::string path = std::string(DICE_RACE_SOURCE_DIR) + "/bench/scripts/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<headless::ScriptKey> keys;
    runner::ScriptError error;
    if (!runner::ParseKeyScript(text, keys, error))
        throw std::runtime_error(path + ":" + std::to_string(error.line) + ": " + error.message);
    return keys;
}

const game::TitleCarImage& TitleCar() {
    static const game::TitleCarImage car = [] {
        HeadlessMachine h;
        game::BuildTitleCar(*h.state, h.m());
        return h.state->TitleCar;
    }();
    return car;
}

StopwatchBackend::StopwatchBackend(std::span<const headless::ScriptKey> script,
                                   const game::GameState& state)
    : ForwardingBackend(inner_), inner_(script, 0), state_(state) {
    // Keeps reallocation out of the timings, up to this many frames.
    frames_.reserve(100'000);
    last_ = std::chrono::steady_clock::now();
}

void StopwatchBackend::lap(double period) {
    const auto now = std::chrono::steady_clock::now();
    frames_.push_back({std::chrono::duration<double>(now - last_).count(), period, reads_,
                       state_.PresenterOffset, state_.PresentsOffset, state_.TitleOffset});
}

void StopwatchBackend::take_keys(screen::Wait wait) {
    if (wait == screen::Wait::UntilKey) {
        // Recorded before the count goes up, so a read's frame holds only earlier reads.
        lap(0);
        ++reads_;
    }
    ForwardingBackend::take_keys(wait);
    if (wait == screen::Wait::UntilKey) last_ = std::chrono::steady_clock::now();
}

double StopwatchBackend::time_of_day() {
    last_ = std::chrono::steady_clock::now();
    // A fixed time, the same for every play.
    return 0;
}

void StopwatchBackend::sleep_until(double when) {
    // The period is the time still to go, so it is taken before the sleep is forwarded.
    lap(when - inner_.clock());
    ForwardingBackend::sleep_until(when);
    last_ = std::chrono::steady_clock::now();
}

std::vector<Frame> TimeFrames(const std::vector<headless::ScriptKey>& script) {
    auto state = std::make_unique<game::GameState>();
    StopwatchBackend clock(script, *state);
    auto machine = std::make_unique<screen::Machine>(clock);
    machine->fix_seed(1);
    // ProgramEnd is an ordinary end, and the frames so far are returned; other exceptions pass
    // through.
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd&) {
    }
    return clock.frames();
}

} // namespace bench
