#pragma once
// What the benchmarks share: a machine on the headless backend, the scripted games of
// bench/scripts, and a clock on the game's frames.

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "screen/backend.h"
#include "screen/machine.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// A machine with no keys to read, fresh on the 640x480 screen.
struct HeadlessMachine {
    std::vector<headless::ScriptKey> script;
    headless::HeadlessBackend backend{script, 0};
    std::unique_ptr<screen::Machine> machine = std::make_unique<screen::Machine>(backend);
    std::unique_ptr<game::GameState> state = std::make_unique<game::GameState>();

    screen::Machine& m() { return *machine; }
};

// A key script of bench/scripts, parsed.
std::vector<headless::ScriptKey> LoadScript(const std::string& name);

// The title car as BuildTitleCar captures it.
const game::TitleCarImage& TitleCar();

// What stood between two pace points of the game: a frame of an animation, or whatever led up
// to a read.
struct Frame {
    double seconds = 0;
    double period = 0; // the pace it kept (seconds a frame); 0 for a read
    int reads = 0;     // the key reads before it
    float presenter = 0, presents = 0, title = 0; // the opening title's offsets at its end
};

// The headless backend with a stopwatch at every pace point and read.
class StopwatchBackend final : public screen::ForwardingBackend {
  public:
    StopwatchBackend(std::span<const headless::ScriptKey> script, const game::GameState& state);

    void take_keys(screen::Wait wait) override;
    void sleep_until(double when) override;
    // The program reads TIMER once, when its start-up (the title car) is done: the first frame
    // is timed from there.
    double time_of_day() override;

    const std::vector<Frame>& frames() const { return frames_; }

  private:
    void lap(double period);

    headless::HeadlessBackend inner_;
    const game::GameState& state_;
    std::vector<Frame> frames_;
    int reads_ = 0;
    std::chrono::steady_clock::time_point last_;
};

// The frames of one whole game played from a script of bench/scripts with seed 1.
std::vector<Frame> TimeFrames(const std::vector<headless::ScriptKey>& script);

} // namespace bench
