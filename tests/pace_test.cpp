// The machine's frame clock over a backend whose clock the test sets and whose sleeps are noted.
#include "screen/machine.h"
#include "tests/fake_backend.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The clock starts at 5.
test_rig::FakeBackend SetClock() {
    test_rig::FakeBackend backend;
    backend.now = 5;
    return backend;
}

TEST(FrameClock, FramesComeOnePeriodApart) {
    test_rig::FakeBackend clock = SetClock();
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
    test_rig::FakeBackend clock = SetClock();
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
