// The yardsticks every figure stands beside: moving the bytes of a screen.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

void BM_Memset(benchmark::State& state) {
    // One byte stands for one pixel, so 640 and 480 make a buffer of 307200 bytes.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(state.range(0) * state.range(1)));
    for (auto _ : state) {
        std::memset(buffer.data(), 3, buffer.size());
        // Nothing reads the buffer, so without this barrier the compiler could drop the memset.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
// The arguments also become part of the name, as in BM_Memset/640/480, which the constants of
// beside.h must match exactly for a reading to find its baseline.
BENCHMARK(BM_Memset)->Args({640, 480})->Args({320, 200});

void BM_Memcpy(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0) * state.range(1));
    std::vector<unsigned char> from(size, 5), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Memcpy)->Args({640, 480})->Args({320, 200})->Args({231, 68});

} // namespace
