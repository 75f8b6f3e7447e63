// Whole headless runs through the runner, as dice-race-replay plays them with no outputs: the
// opening title unpaced, and whole scripted games from the title to the celebration's first key.
#include "bench/beside.h"
#include "bench/support.h"
#include "runner/replay.h"

#include <benchmark/benchmark.h>

namespace {

const bool BaselinesNamed =
    bench::Beside("BM_WholeRun/title", bench::MemsetScreen12, {.seconds = 50e-3}) &&
    bench::Beside("BM_WholeRun/two_players", bench::MemsetScreen12, {.seconds = 100e-3}) &&
    bench::Beside("BM_WholeRun/computer", bench::MemsetScreen12, {.seconds = 100e-3});

void BM_WholeRun(benchmark::State& state, const char* script) {
    runner::ReplaySettings settings;
    settings.script = bench::LoadScript(script);
    settings.seed = 1;
    for (auto _ : state) {
        const runner::ReplayResult result = runner::Run(settings);
        benchmark::DoNotOptimize(result.records);
    }
}
BENCHMARK_CAPTURE(BM_WholeRun, title, "title.keys")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, two_players, "two-players.keys")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, computer, "computer.keys")->Unit(benchmark::kMillisecond);

} // namespace
