// GET and PUT of the title car, the picture the winner drive puts every frame, read against a
// plain copy of as many bytes.
#include "bench/beside.h"
#include "bench/support.h"

#include <benchmark/benchmark.h>

namespace {

const bool BaselinesNamed =
    bench::Beside("BM_PUT/title_car", bench::MemcpyTitleCar, {.ratio = 2}) &&
    bench::Beside("BM_GET/title_car", bench::MemcpyTitleCar);

void BM_PUT_title_car(benchmark::State& state) {
    bench::HeadlessMachine h;
    const game::TitleCarImage& car = bench::TitleCar();
    int x = 1;
    for (auto _ : state) {
        h.m().PUT(float(x), 300, car); // one pixel on each time, as the drive moves it
        benchmark::ClobberMemory();
        x = x == 200 ? 1 : x + 1;
    }
}
BENCHMARK(BM_PUT_title_car)->Name("BM_PUT/title_car");

void BM_GET_title_car(benchmark::State& state) {
    bench::HeadlessMachine h;
    h.m().PUT(55, 80, bench::TitleCar());
    game::TitleCarImage car{};
    for (auto _ : state) {
        h.m().GET(285, 147, 55, 80, car);
        benchmark::DoNotOptimize(car.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GET_title_car)->Name("BM_GET/title_car");

} // namespace
