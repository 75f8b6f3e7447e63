// PUT of the title car, the picture the winner drive puts every frame; compare BM_Memcpy/231/68,
// a plain copy of as many bytes.
#include "game/game_state.h"
#include "screen/headless.h"
#include "screen/machine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

void BM_PutTitleCar(benchmark::State& state) {
    std::vector<screen::ScriptKey> script;
    screen::HeadlessBackend backend(script, 0);
    auto machine = std::make_unique<screen::Machine>(backend);
    for (int y = 80; y <= 147; ++y)
        for (int x = 55; x <= 285; ++x) machine->PSET(float(x), float(y), (x * 7 + y * 3) % 16);
    auto car = std::make_unique<game::TitleCarImage>();
    machine->GET(55, 80, 285, 147, *car);
    int x = 0;
    for (auto _ : state) {
        machine->PUT(float(x), 300, *car); // one pixel on each time, as the drive moves it
        benchmark::ClobberMemory();
        x = x == 400 ? 0 : x + 1;
    }
    state.SetBytesProcessed(state.iterations() * 231 * 68);
}
BENCHMARK(BM_PutTitleCar);

} // namespace
