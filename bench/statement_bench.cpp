// The machine's statements one at a time, each read against the memset of its screen.
#include "bench/beside.h"
#include "bench/support.h"

#include <benchmark/benchmark.h>

namespace {

using screen::LineShape;

const bool BaselinesNamed =
    bench::Beside("BM_PAINT/whole_screen", bench::MemsetScreen12, {.ratio = 4}) &&
    bench::Beside("BM_PAINT/whole_screen_other_border", bench::MemsetScreen12, {.ratio = 4}) &&
    bench::Beside("BM_PAINT/square_19", bench::MemsetScreen7) &&
    bench::Beside("BM_PRINT/screen_7", bench::MemsetScreen7);

void BM_PSET(benchmark::State& state) {
    bench::HeadlessMachine h;
    int i = 0;
    for (auto _ : state) {
        h.m().PSET(float(i % 640), float(i / 640 % 480), 14);
        ++i;
    }
}
BENCHMARK(BM_PSET);

void BM_LINE(benchmark::State& state, float x1, float y1, float x2, float y2, LineShape shape) {
    bench::HeadlessMachine h;
    int colour = 0;
    for (auto _ : state) {
        h.m().LINE(x1, y1, x2, y2, colour = (colour + 1) % 16, shape);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_LINE, short, 100, 100, 110, 105, LineShape::Line);
BENCHMARK_CAPTURE(BM_LINE, across, 0, 0, 639, 479, LineShape::Line);
BENCHMARK_CAPTURE(BM_LINE, box_short, 100, 100, 119, 118, LineShape::Box);
BENCHMARK_CAPTURE(BM_LINE, box_across, 0, 0, 639, 479, LineShape::Box);
BENCHMARK_CAPTURE(BM_LINE, filled_box_short, 100, 100, 119, 118, LineShape::FilledBox);
BENCHMARK_CAPTURE(BM_LINE, filled_box_across, 0, 0, 639, 479, LineShape::FilledBox);

void BM_CIRCLE(benchmark::State& state, float radius, screen::CircleArc arc) {
    bench::HeadlessMachine h;
    int colour = 0;
    for (auto _ : state) {
        h.m().CIRCLE(320, 240, radius, colour = (colour + 1) % 16, arc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_CIRCLE, radius_1, 1, {});
BENCHMARK_CAPTURE(BM_CIRCLE, radius_15, 15, {});
BENCHMARK_CAPTURE(BM_CIRCLE, radius_200, 200, {});
BENCHMARK_CAPTURE(BM_CIRCLE, radius_15_arc, 15, {.start = 0, .end = 4.6f});
BENCHMARK_CAPTURE(BM_CIRCLE, radius_200_arc, 200, {.start = 4.69f, .end = 1.5f});
BENCHMARK_CAPTURE(BM_CIRCLE, radius_200_arc_radii, 200, {.start = -1, .end = -4});

// Every PAINT fills the same region again: the paint colour changes, and the border with it
// when the paint is its own border (as in the game's lettering, cars and fireworks), or the
// border stays white (as on the board).
void BM_PAINT(benchmark::State& state, int mode, int shape, bool own_border) {
    bench::HeadlessMachine h;
    h.m().SCREEN(mode);
    float x = 160, y = 100;
    if (shape == 1) h.m().LINE(150, 90, 170, 110, 15, LineShape::Box); // 19x19 inside
    if (shape == 2) h.m().CIRCLE(x, y, 15, 15);
    if (shape == 3) {
        h.m().LINE(150, 90, 170, 110, 15, LineShape::Box);
        x = 150; // on the border: paints nothing
    }
    int colour = 0;
    for (auto _ : state) {
        colour = colour == 1 ? 2 : 1;
        h.m().PAINT(x, y, colour, own_border ? colour : 15);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_PAINT, whole_screen, 12, 0, true);
BENCHMARK_CAPTURE(BM_PAINT, whole_screen_other_border, 12, 0, false);
BENCHMARK_CAPTURE(BM_PAINT, square_19, 7, 1, false);
BENCHMARK_CAPTURE(BM_PAINT, disc_15, 12, 2, false);
BENCHMARK_CAPTURE(BM_PAINT, on_border, 12, 3, false);

// A letter's worth of the title: a bowl of radius 20 closed by its stem, and the fill inside,
// in a new colour each time so that the fill always has something to do.
void BM_CircleArcAndFill(benchmark::State& state) {
    bench::HeadlessMachine h;
    int colour = 0;
    for (auto _ : state) {
        colour = colour % 15 + 1;
        h.m().CIRCLE(120, 209, 20, colour, {.start = -4.69f, .end = 1.5f});
        h.m().LINE(120, 189, 120, 229, colour);
        h.m().PAINT(125, 209, colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CircleArcAndFill);

void BM_DRAW(benchmark::State& state, float x, float y, const char* script) {
    bench::HeadlessMachine h;
    for (auto _ : state) {
        h.m().PSET(x, y, 14);
        h.m().DRAW(script);
        benchmark::ClobberMemory();
    }
}
// The title car's outline, and the title word's L.
BENCHMARK_CAPTURE(BM_DRAW, car_scale_50, 94, 132, "S50 L3 U2 R5 E2 R4 F2 R5 D2 L16");
BENCHMARK_CAPTURE(BM_DRAW, letter_turned_60, 300, 365,
                  "TA0 R40 TA60 R16 TA0 L20 TA60 R65 TA0 L20 TA60 L81");

void BM_PRINT(benchmark::State& state, int mode) {
    bench::HeadlessMachine h;
    h.m().SCREEN(mode);
    for (auto _ : state) {
        h.m().LOCATE(10, 1);
        h.m().PRINT("THE QUICK BROWN FOX JUMPS OVER THE DOG 1");
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_PRINT, screen_12, 12);
BENCHMARK_CAPTURE(BM_PRINT, screen_7, 7);

} // namespace
