// dice-race-soak GAMES [SEED]: plays GAMES random games (in runs of one to four games with
// replays between them) on the headless machine, every key checked against the race's rules.
// A run that breaks one is written out as a key script that dice-race-replay plays again.
#include "soak/soak_player.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

bool ParseCount(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t games = 0, seed = 1;
    if (argc < 2 || argc > 3 || !ParseCount(argv[1], games) || games == 0 ||
        (argc == 3 && !ParseCount(argv[2], seed))) {
        std::fprintf(stderr, "usage: dice-race-soak GAMES [SEED]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t played = 0, keys = 0, runs = 0;
    while (played < games) {
        const int in_run =
            static_cast<int>(std::min<std::uint64_t>(games - played, 1 + (seed + runs) % 4));
        const std::uint64_t choices = seed * 1'000'003 + runs;
        const soak::RunReport report = soak::PlayRun(in_run, choices);
        ++runs;
        keys += report.keys;
        if (!report.fault.empty()) {
            const std::string file = "dice-race-soak-" + std::to_string(choices) + ".keys";
            std::ofstream(file) << report.script << '\n';
            std::fprintf(stderr,
                         "dice-race-soak: run %llu (game %llu): %s\n"
                         "  replay it: dice-race-replay --seed %.0f --keys %s\n",
                         static_cast<unsigned long long>(runs),
                         static_cast<unsigned long long>(played + 1), report.fault.c_str(),
                         report.seed, file.c_str());
            return 1;
        }
        played += static_cast<std::uint64_t>(report.games);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("dice-race-soak: %llu games in %llu runs, %llu keys, %.2f s: every rule held\n",
                static_cast<unsigned long long>(played), static_cast<unsigned long long>(runs),
                static_cast<unsigned long long>(keys), seconds);
    return 0;
}
