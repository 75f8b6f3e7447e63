// PAINT of the whole 640x480 screen, to compare with BM_Memset/640/480 (the same bytes set
// once), and the CIRCLE and LINE shapes the title draws in every frame.
#include "screen/headless.h"
#include "screen/machine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct Bench {
    std::vector<screen::ScriptKey> script;
    screen::HeadlessBackend backend{script, 0};
    std::unique_ptr<screen::Machine> machine = std::make_unique<screen::Machine>(backend);
};

// Paint and border one colour: each fill turns the screen from the last fill's colour to the
// next one.
void BM_PaintScreen(benchmark::State& state) {
    Bench b;
    int colour = 0;
    for (auto _ : state) {
        colour = colour % 15 + 1;
        b.machine->PAINT(320, 240, colour, colour);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PaintScreen);

// Paint and border differ, so the fill keeps its visited bits: a border colour that is never on
// the screen, and a paint colour that changes each time.
void BM_PaintScreenOtherBorder(benchmark::State& state) {
    Bench b;
    int colour = 0;
    for (auto _ : state) {
        colour = colour % 14 + 1;
        b.machine->PAINT(320, 240, colour, 15);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PaintScreenOtherBorder);

// A letter's worth of the title: a bowl of radius 20 closed by its stem, and the fill inside,
// in a new colour each time so that the fill always has something to do.
void BM_CircleArcAndFill(benchmark::State& state) {
    Bench b;
    int colour = 0;
    for (auto _ : state) {
        colour = colour % 15 + 1;
        b.machine->CIRCLE(120, 209, 20, colour, {.start = -4.69f, .end = 1.5f});
        b.machine->LINE(120, 189, 120, 229, colour);
        b.machine->PAINT(125, 209, colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CircleArcAndFill);

} // namespace
