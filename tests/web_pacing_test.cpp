// The page's pacing without a browser: the machine's pace points over the page's frame clock,
// with a simulated display that gives a frame at every refresh.
#include "screen/machine.h"
#include "web/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each pace point that must wait sleeps until the display's next refresh, as the page waits for
// its next animation frame; a step of the game takes a little time of its own.
class SimulatedPage final : public screen::Backend {
  public:
    explicit SimulatedPage(double refresh) : period_(1 / refresh) {}

    void present(const screen::Framebuffer&) override {}
    void take_keys(screen::Wait) override {}
    bool sound(std::span<const std::int16_t>) override { return true; }
    double clock() override { return clock_.now(real_); }
    void sleep_until(double when) override {
        clock_.advance(when);
        int waited = 0;
        while (clock_.ahead_of_display()) {
            real_ = (std::floor(real_ / period_ + 1e-9) + 1) * period_;
            clock_.frame_began(real_);
            ++frames;
            ++waited;
        }
        steps_in_frame = waited > 0 ? 1 : steps_in_frame + 1;
        most_steps_in_a_frame = std::max(most_steps_in_a_frame, steps_in_frame);
        real_ += StepCost;
    }
    double time_of_day() override { return 0; }

    // A wait for a key that lasts `seconds`, woken at the frame after it.
    void wait_for_key(double seconds) {
        real_ = (std::floor((real_ + seconds) / period_) + 1) * period_;
        clock_.woke(real_);
        steps_in_frame = 0;
    }

    double real() const { return real_; }
    int frames = 0;
    int steps_in_frame = 0;
    int most_steps_in_a_frame = 0;

  private:
    static constexpr double StepCost = 0.0002;
    double period_;
    double real_ = 0.001;
    web::FrameClock clock_{real_};
};

struct Paced {
    double refresh, rate;
};

constexpr Paced Cases[] = {{60, 15},  {60, 60},     {60, 100},   {60, 120},  {120, 15},
                           {120, 60}, {120, 100},   {120, 120},  {144, 100}, {144, 120},
                           {144, 60}, {59.94, 120}, {59.94, 60}, {75, 100}};

TEST(WebPacing, EveryRateKeptOnEveryDisplay) {
    for (const Paced paced : Cases) {
        SCOPED_TRACE(testing::Message() << paced.refresh << " Hz, " << paced.rate << " a second");
        SimulatedPage page(paced.refresh);
        auto machine = std::make_unique<screen::Machine>(page);
        const double start = page.real();
        const int steps = static_cast<int>(paced.rate * 2); // two seconds of animation
        for (int i = 0; i < steps; ++i)
            machine->frame(static_cast<float>(paced.rate));
        EXPECT_NEAR(page.real() - start, 2.0, 1.5 / paced.refresh);
        // A step waits for a frame only when its picture could be shown there: the display's
        // every frame while it is slower than the animation, every step's frame while faster.
        const int shown = std::min(steps, static_cast<int>(paced.refresh * 2));
        EXPECT_GE(page.frames, shown - 2);
        EXPECT_LE(page.frames, static_cast<int>(paced.refresh * 2) + 2);
    }
}

TEST(WebPacing, APauseTakesItsTime) {
    for (const double refresh : {60.0, 144.0}) {
        SimulatedPage page(refresh);
        auto machine = std::make_unique<screen::Machine>(page);
        const double start = page.real();
        machine->pause(1);
        EXPECT_NEAR(page.real() - start, 1.0, 1.5 / refresh) << refresh;
    }
}

TEST(WebPacing, AfterAWaitForAKeyTheAnimationDoesNotRace) {
    for (const Paced paced : Cases) {
        SCOPED_TRACE(testing::Message() << paced.refresh << " Hz, " << paced.rate << " a second");
        SimulatedPage page(paced.refresh);
        auto machine = std::make_unique<screen::Machine>(page);
        for (int i = 0; i < 10; ++i)
            machine->frame(static_cast<float>(paced.rate));
        page.wait_for_key(10);
        // Then a pause starts from the key, not from before the wait.
        double start = page.real();
        machine->pause(1);
        EXPECT_NEAR(page.real() - start, 1.0, 1.5 / paced.refresh);

        page.wait_for_key(10);
        page.most_steps_in_a_frame = 0;
        start = page.real();
        const int steps = static_cast<int>(paced.rate * 2);
        for (int i = 0; i < steps; ++i)
            machine->frame(static_cast<float>(paced.rate));
        // The first step is late, so it comes at once and the clock starts again from it.
        EXPECT_NEAR(page.real() - start, (steps - 1) / paced.rate, 1.5 / paced.refresh);
        EXPECT_LE(page.most_steps_in_a_frame,
                  static_cast<int>(std::ceil(paced.rate / paced.refresh)) + 1);
    }
}

} // namespace
