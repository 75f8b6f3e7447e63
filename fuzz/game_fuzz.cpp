// Whole runs of the game from fuzzed keys on the headless machine, with the race held to its
// rules after every key. The keys run out, or the polls after them do, so every run ends.
//
// The input is keys, one byte each, with three escapes: 0xFF n holds the next key back for n
// empty INKEY$ polls (how a die is aimed), 0xFE n is the extended key with scan code n, and
// 0xFD n k is the key k typed n times.
#include "fuzz/fuzz_support.h"
#include "game/program.h"
#include "headless/headless_backend.h"
#include "soak/race_watch.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The start-up reads no key, so it is the same for every input: it runs once, and each input
// plays on from a copy of the machine, on a backend of its own, and the state it leaves.
struct Started {
    Started() { game::StartUp(*state, *machine); }
    headless::HeadlessBackend none{{}, 0};
    std::unique_ptr<screen::Machine> machine = std::make_unique<screen::Machine>(none);
    std::unique_ptr<game::GameState> state = std::make_unique<game::GameState>();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<headless::ScriptKey> script;
    std::uint64_t wait = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b == 0xFF && i + 1 < size) {
            wait += data[++i];
        } else if (b == 0xFE && i + 1 < size) {
            script.push_back({screen::Key::scan(data[++i]), wait});
            wait = 0;
        } else if (b == 0xFD && i + 2 < size) {
            const std::uint8_t times = data[++i];
            const std::uint8_t key = data[++i];
            for (int n = 0; n < times; ++n) {
                script.push_back({screen::Key::character(key), wait});
                wait = 0;
            }
        } else {
            script.push_back({screen::Key::character(b), wait});
            wait = 0;
        }
    }

    static const Started started;
    headless::HeadlessBackend backend(script, 64);
    auto machine = std::make_unique<screen::Machine>(*started.machine, backend);
    auto state = std::make_unique<game::GameState>(*started.state);
    machine->RANDOMIZE(static_cast<double>(size));
    soak::RaceWatch watch(*state, *machine);
    machine->set_observer(&watch);
    try {
        game::PlayGames(*state, *machine);
        fuzz::Fail("the program ends only through END or the script's end");
    } catch (const screen::ProgramEnd&) {
    }
    machine->set_observer(nullptr);
    if (!watch.fault().empty()) {
        std::fprintf(stderr, "%s\n", watch.fault().c_str());
        fuzz::Fail("the race keeps its rules");
    }
    fuzz::RequireSaneMachine(*machine);
    return 0;
}
