#pragma once
// Every figure stands beside a baseline measured in the same run: a benchmark names the
// baseline it is read against, and the limit it must keep, if any; the report prints each
// figure's ratio to its baseline and, at the end, the limits kept and missed.

#include <string>

namespace bench {

// The yardsticks of baseline_bench.cpp.
inline constexpr const char* MemsetScreen12 = "BM_Memset/640/480";
inline constexpr const char* MemsetScreen7 = "BM_Memset/320/200";
inline constexpr const char* MemcpyTitleCar = "BM_Memcpy/231/68";

struct Limit {
    double ratio = 0;   // at most this many times the baseline (0: none)
    double seconds = 0; // under this long (0: none)
};

// Reads the benchmarks whose name is `name`, or begins with `name` and a "/", against
// `baseline`. Benchmarks named nowhere are read against the memset of the 640x480 screen.
// Returns true, so that a file may register its own at namespace scope.
bool Beside(std::string name, std::string baseline, Limit limit = {});

} // namespace bench
