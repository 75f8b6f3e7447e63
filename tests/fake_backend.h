#pragma once
// The one stand-in for the world outside the machine in the tests that set it by hand: a clock
// the test sets, sleeps that move it (or return at once) and are noted, a speaker that is there
// or not, and keys typed when the machine sleeps or polls.

#include "screen/backend.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace test_rig {

class FakeBackend final : public screen::Backend {
  public:
    void present(const screen::Framebuffer&) override { ++presents; }

    // Types what waits in type_at_poll; with nothing to type, ends the run if asked to.
    void take_keys(screen::Wait) override {
        ++polls;
        if (type_at_poll.empty() && end_when_nothing_to_type)
            throw screen::ProgramEnd{screen::ProgramEnd::Why::KeysUsedUp};
        typed += type_all(type_at_poll);
    }

    bool sound(std::span<const std::int16_t> samples) override {
        samples_offered += samples.size();
        return speaker;
    }

    double clock() override { return now; }

    void sleep_until(double when) override {
        sleeps.push_back(when);
        if (sleeps_take_their_time && when > now) now = when;
        typed += type_all(type_on_sleep);
    }

    double time_of_day() override { return seconds_since_midnight; }

    // What the test sets.
    double now = 0;
    bool sleeps_take_their_time = true; // false: every sleep returns at once
    bool speaker = true;
    double seconds_since_midnight = 0;
    std::vector<screen::Key> type_on_sleep; // typed at the next sleep, all at once
    std::vector<screen::Key> type_at_poll;  // typed at the next poll, all at once
    bool end_when_nothing_to_type = false;  // a poll with nothing to type ends the run

    // What the test reads.
    std::vector<double> sleeps;
    std::size_t samples_offered = 0;
    int polls = 0;
    int presents = 0;
    int typed = 0; // the keys the machine's buffer took

  private:
    int type_all(std::vector<screen::Key>& keys) {
        int taken = 0;
        for (const screen::Key key : keys)
            taken += type(key) ? 1 : 0;
        keys.clear();
        return taken;
    }
};

} // namespace test_rig
