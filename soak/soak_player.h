#pragma once
// Random but meaningful players for long runs of the game: they answer the questions (badly
// now and then), type names of every length with the code page's own letters among them, stop
// the dice at random moments and with random keys (Enter often), and play again or stop. They
// write what they type as a key script, so that any run can be replayed exactly with
// dice-race-replay.

#include <cstdint>
#include <string>

namespace soak {

struct RunReport {
    int games = 0;          // races won and celebrated
    std::uint64_t keys = 0; // keys and lines the program took
    std::string fault;      // the first thing found wrong; empty when all held
    std::string script;     // the whole run as a key script (UTF-8)
    double seed = 0;        // the random generator's seed, as the runner's --seed
};

// One run of the program from its start to the "N" after `games` games, the players' choices
// drawn from `choices`.
RunReport PlayRun(int games, std::uint64_t choices);

} // namespace soak
