// Nothing in the game or the machine may allocate once the program has started. This binary
// replaces the global operator new and delete, so it is built apart from the other tests; it
// plays whole scripted games through the runner with no outputs and counts what the run asks of
// the heap between the program's start and its end.
#include "game/program.h"
#include "runner/key_script.h"
#include "runner/replay.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <new>
#include <string>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

std::vector<headless::ScriptKey> Script(const std::string& name) {
    std::ifstream file(std::string(DICE_RACE_SOURCE_DIR) + "/bench/scripts/" + name,
                       std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<headless::ScriptKey> keys;
    runner::ScriptError error;
    EXPECT_TRUE(runner::ParseKeyScript(text, keys, error)) << name << ": " << error.message;
    return keys;
}

TEST(Allocations, NoneFromStartToEndOfAWholeGame) {
    for (const char* name : {"two-players.keys", "computer.keys"}) {
        runner::ReplaySettings settings;
        settings.script = Script(name);
        ASSERT_FALSE(settings.script.empty()) << name;
        settings.seed = 1;
        bool finished = false;
        // Counted from the program's first statement to the read that finds the script used
        // up, the celebration's key and all between.
        settings.program = [&](game::GameState& state, screen::Machine& machine) {
            allocations = 0;
            counting = true;
            try {
                game::RunProgram(state, machine);
            } catch (...) {
                counting = false;
                finished = true;
                throw;
            }
        };
        const runner::ReplayResult result = runner::Run(settings);
        EXPECT_TRUE(finished) << name;
        EXPECT_EQ(result.end, screen::ProgramEnd::Why::KeysUsedUp) << name;
        EXPECT_EQ(allocations, 0) << name;
    }
}

} // namespace
