// The machine's frame clock over a backend whose clock the test sets and whose sleeps are noted.
#include "screen/machine.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class SetClock final : public screen::Backend {
  public:
    void present(const screen::Screen&) override {}
    void take_keys(screen::Wait) override {}
    bool sound(std::span<const std::int16_t>) override { return true; }
    double clock() override { return now; }
    void sleep_until(double when) override {
        sleeps.push_back(when);
        if (sleeps_take_their_time && when > now) now = when;
    }
    double time_of_day() override { return 0; }

    double now = 5;
    bool sleeps_take_their_time = true;
    std::vector<double> sleeps;
};

TEST(FrameClock, FramesComeOnePeriodApart) {
    SetClock clock;
    auto machine = std::make_unique<screen::Machine>(clock);
    for (int i = 0; i < 5; ++i)
        machine->frame(10);
    // The first frame is late against a clock that has never run, so it comes at once.
    const std::vector<double> want = {5, 5.1, 5.2, 5.3, 5.4};
    ASSERT_EQ(clock.sleeps.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(clock.sleeps[i], want[i], 1e-9) << i;
}

// Sleeps that return at once (a backend woken early, a clock set back) must not pile the frames
// up ahead: the next frame is never more than one period away.
TEST(FrameClock, SleepsCutShortNeverPushTheNextFrameFurtherAway) {
    SetClock clock;
    clock.sleeps_take_their_time = false;
    auto machine = std::make_unique<screen::Machine>(clock);
    for (int i = 0; i < 20; ++i)
        machine->frame(10);
    for (double when : clock.sleeps)
        EXPECT_LE(when, 5.1 + 1e-9);

    // cppcheck-suppress unreadVariable ; the machine's frame clock reads the backend's clock
    clock.sleeps_take_their_time = true;
    // cppcheck-suppress unreadVariable
    clock.now = 2; // set back
    clock.sleeps.clear();
    machine->frame(10);
    EXPECT_LE(clock.sleeps.at(0), 2.1 + 1e-9);
}

} // namespace
