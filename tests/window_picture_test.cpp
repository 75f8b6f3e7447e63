// The window's picture and pacing, without a window: the scaling done on the processor and the
// choice of when to present.
#include "screen/framebuffer.h"
#include "window/present_pacer.h"
#include "window/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::unique_ptr<screen::Framebuffer> Noise(int mode) {
    auto s = std::make_unique<screen::Framebuffer>();
    s->mode = mode;
    s->width = mode == 12 ? 640 : 320;
    s->height = mode == 12 ? 480 : 200;
    std::uint32_t r = 7;
    for (int i = 0; i < s->width * s->height; ++i) {
        r = r * 1103515245u + 12345u;
        s->pixels[static_cast<std::size_t>(i)] = static_cast<screen::Colour>(r >> 16 & 15);
    }
    return s;
}

struct Scale {
    int mode, width, height;
    bool exact_at_centres; // every screen pixel's centre shows its own colour
};

void PrintTo(const Scale& scale, std::ostream* out) {
    *out << "mode " << scale.mode << " at " << scale.width << "x" << scale.height;
}

class SharpScalerTest : public testing::TestWithParam<Scale> {};

// Whole factors are nearest-neighbour exactly; 320x200 in 4:3 (2 x 2.4 and the like) keeps
// every pixel's centre pure; and no output pixel anywhere mixes more than the two neighbours on
// each axis that it lies between, so no edge blurs over more than one pixel.
TEST_P(SharpScalerTest, SharpAtEveryScale) {
    const Scale p = GetParam();
    const auto s = Noise(p.mode);
    window::SharpScaler scaler;
    scaler.update(*s, p.width, p.height);
    const std::uint32_t* out = scaler.pixels();
    auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * p.width + x)]; };
    if (p.exact_at_centres) {
        for (int sy = 0; sy < s->height; ++sy)
            for (int sx = 0; sx < s->width; ++sx) {
                const int x = (2 * sx + 1) * p.width / (2 * s->width);
                const int y = (2 * sy + 1) * p.height / (2 * s->height);
                ASSERT_EQ(at(x, y), screen::Palette[s->at(sx, sy)]) << sx << "," << sy;
            }
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double cx = (x + 0.5) * s->width / p.width, cy = (y + 0.5) * s->height / p.height;
            const int x0 = std::max(0, static_cast<int>(std::floor(cx - 0.5)));
            const int y0 = std::max(0, static_cast<int>(std::floor(cy - 0.5)));
            for (int shift = 0; shift < 24; shift += 8) {
                int lo = 255, hi = 0;
                for (int yy = y0; yy <= std::min(y0 + 1, s->height - 1); ++yy)
                    for (int xx = x0; xx <= std::min(x0 + 1, s->width - 1); ++xx) {
                        const int c =
                            static_cast<int>(screen::Palette[s->at(xx, yy)] >> shift & 255);
                        lo = std::min(lo, c), hi = std::max(hi, c);
                    }
                const int c = static_cast<int>(at(x, y) >> shift & 255);
                ASSERT_TRUE(c >= lo && c <= hi) << x << "," << y;
            }
        }
}

// Mode12To640x480 and the like, for ctest's list.
std::string ScaleName(const testing::TestParamInfo<Scale>& scale) {
    return "Mode" + std::to_string(scale.param.mode) + "To" + std::to_string(scale.param.width) +
           "x" + std::to_string(scale.param.height);
}

INSTANTIATE_TEST_SUITE_P(Scales, SharpScalerTest,
                         testing::Values(Scale{12, 640, 480, true}, Scale{12, 1280, 960, true},
                                         Scale{7, 640, 480, true}, Scale{7, 1280, 960, true},
                                         Scale{7, 853, 640, true}, Scale{7, 931, 698, true},
                                         Scale{12, 853, 640, false}, Scale{12, 700, 525, false}),
                         ScaleName);

// A change redraws only the rows it touches, and leaves the picture as a full redraw would.
TEST(SharpScaler, RedrawsOnlyWhatChanged) {
    auto s = Noise(7);
    window::SharpScaler scaler;
    EXPECT_EQ(scaler.update(*s, 853, 640).count, 640);
    EXPECT_EQ(scaler.update(*s, 853, 640).count, 0);
    s->at(100, 50) = static_cast<screen::Colour>(s->at(100, 50) ^ 9);
    scaler.update(*s, 853, 640);
    const auto band = scaler.changed();
    EXPECT_GT(band.count, 0);
    EXPECT_LE(band.count, 6); // row 50 and its blends with rows 49 and 51
    EXPECT_LE(band.first, 50 * 640 / 200 + 1);
    EXPECT_GE(band.first + band.count, 51 * 640 / 200 - 1);
    window::SharpScaler fresh;
    fresh.update(*s, 853, 640);
    EXPECT_TRUE(std::equal(scaler.pixels(), scaler.pixels() + 853 * 640, fresh.pixels()));
}

// Drawn a few rows at a time into a strip that is sent and drawn over again, as a large window
// is, the picture is the one drawn whole and afresh, before and after a change.
TEST(SharpScaler, StripsMakeTheSamePicture) {
    for (const Scale scale : {Scale{12, 1920, 1440, true}, Scale{7, 1280, 960, true},
                              Scale{7, 853, 640, true}, Scale{12, 700, 525, false}}) {
        SCOPED_TRACE(testing::PrintToString(scale));
        auto s = Noise(scale.mode);
        window::SharpScaler strips;
        const auto size = static_cast<std::size_t>(scale.width) * scale.height;
        std::vector<std::uint32_t> sent(size);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) { // the last row only, where the last pass ended
                const int x = s->width - 1, y = s->height - 1;
                s->at(x, y) = static_cast<screen::Colour>(s->at(x, y) ^ 5);
            }
            window::SharpScaler whole; // drawn afresh
            whole.update(*s, scale.width, scale.height);
            const auto band = strips.prepare(*s, scale.width, scale.height);
            std::vector<std::uint32_t> strip(static_cast<std::size_t>(scale.width) * 3);
            int rows = 0, start = 0;
            auto send = [&] {
                std::copy_n(strip.begin(), rows * scale.width,
                            sent.begin() + static_cast<std::ptrdiff_t>(start) * scale.width);
                rows = 0;
            };
            for (int y = band.first; y < band.first + band.count; ++y) {
                if (!strips.row_changed(y)) {
                    send();
                    continue;
                }
                if (rows == 3) send();
                if (rows == 0) start = y;
                strips.draw_row(*s, y,
                                strip.data() + static_cast<std::ptrdiff_t>(rows) * scale.width);
                ++rows;
            }
            send();
            EXPECT_TRUE(std::equal(sent.begin(), sent.end(), whole.pixels())) << "pass " << pass;
        }
    }
}

// A simulated display. With vsync a present blocks until the next blank; without, it returns at
// once. The game offers a picture at every tick of its rate, as Machine::frame does, and the
// window presents it only when the pacer says a refresh is due, or else from its wait, as the
// window's sleep does.
struct PacedRun {
    int presents = 0;
    int wakes = 0;           // the window's sleeps that ended
    double game_seconds = 0; // what the game's frames took
    double longest_block = 0;
    double longest_gap = 0; // between presents, after the first
};

PacedRun Simulate(double refresh, double rate, int frames, bool vsync = true) {
    window::PresentPacer pacer(refresh);
    const double blank = 1 / refresh;
    double now = 0.0003, next_tick = 0, last = -1;
    bool waiting = false;
    PacedRun run;
    auto present = [&] {
        const double until = vsync ? std::ceil(now / blank + 1e-9) * blank : now;
        if (run.presents > 0) {
            run.longest_block = std::max(run.longest_block, until - now);
            run.longest_gap = std::max(run.longest_gap, until - last);
        }
        now = last = until;
        pacer.presented(now);
        waiting = false;
        ++run.presents;
    };
    for (int f = 0; f < frames; ++f) {
        waiting = true; // frame(): a new picture
        if (pacer.due(now)) present();
        next_tick = std::max(next_tick + 1 / rate, now);
        if (next_tick > now + 1 / rate) next_tick = now + 1 / rate;
        while (now < next_tick) { // sleep_until(next_tick)
            const double at = waiting ? pacer.present_time(next_tick, vsync) : next_tick;
            ++run.wakes;
            if (at < next_tick) {
                now = std::max(now, at);
                present();
            } else {
                now = next_tick;
            }
        }
        now += 0.0002; // the game's drawing
    }
    run.game_seconds = now;
    return run;
}

TEST(PresentPacer, EveryRateKeptOnEveryDisplay) {
    for (const bool vsync : {true, false})
        for (const double refresh : {60.0, 120.0, 144.0, 59.94})
            for (const double rate : {15.0, 60.0, 100.0, 120.0}) {
                const int frames = static_cast<int>(rate * 2); // two seconds of animation
                const PacedRun run = Simulate(refresh, rate, frames, vsync);
                SCOPED_TRACE(testing::Message() << refresh << " Hz, " << rate << " a second"
                                                << (vsync ? ", vsync" : ""));
                EXPECT_NEAR(run.game_seconds, 2.0, 0.03);
                // Every picture is shown while the display can keep up, and the display's every
                // refresh is used when it cannot.
                EXPECT_GE(run.presents, std::min(frames, static_cast<int>(refresh * 2)) - 2);
                // Without vsync a present may come the pacer's margin early.
                const double shortest = 1 / refresh - (vsync ? 0 : std::min(0.002, 0.25 / refresh));
                EXPECT_LE(run.presents, static_cast<int>(2 / shortest) + 1);
                // No present waits out a whole refresh that the picture did not need.
                if (rate > refresh) {
                    EXPECT_LT(run.longest_block, 0.0025);
                }
                // Without vsync nothing is held past its refresh: a present comes within a
                // period and the margin of the one before, or within a frame where the
                // game is slower than the display.
                if (!vsync) {
                    EXPECT_LE(run.longest_gap, std::max(1 / refresh + 0.002, 1 / rate) + 0.0003);
                }
            }
}

// An animation twice as fast as a display without vsync: each refresh takes the picture of the
// frame that falls on it, so the window wakes once a frame and never for a present alone.
TEST(PresentPacer, TwiceTheDisplaysRateWakesOnceAFrame) {
    const PacedRun run = Simulate(60, 120, 240, false);
    EXPECT_LE(run.wakes, 240);
    EXPECT_GE(run.presents, 118);
    const PacedRun synced = Simulate(60, 120, 240, true);
    EXPECT_GT(synced.wakes, 240); // with vsync the presents are woken for, to catch each blank
}

} // namespace
