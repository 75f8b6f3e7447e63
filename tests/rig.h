#pragma once
// The one rig of the in-process tests: a key script, the headless backend it feeds, a look at
// the screen each time the machine shows it, the machine, and a game state for the game's steps.

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "screen/machine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace test_rig {

using headless::ScriptKey;
using screen::Colour;
using screen::Key;

// Passes everything on to the headless backend, and calls on_present (when set) with each
// framebuffer the machine shows.
class WatchingBackend final : public screen::ForwardingBackend {
  public:
    explicit WatchingBackend(headless::HeadlessBackend& inner) : ForwardingBackend(inner) {}
    void present(const screen::Framebuffer& framebuffer) override {
        ForwardingBackend::present(framebuffer);
        if (on_present) on_present(framebuffer);
    }

    std::function<void(const screen::Framebuffer&)> on_present;
};

// The machine seeds RANDOMIZE as it is told; GameRig fixes the seed as the game's runs have it.
struct Rig {
    explicit Rig(std::vector<ScriptKey> keys = {}, std::uint64_t poll_limit = 0)
        : script(std::move(keys)), backend(script, poll_limit),
          machine(std::make_unique<screen::Machine>(watch)),
          state(std::make_unique<game::GameState>()) {}
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    screen::Machine& m() { return *machine; }
    const screen::Framebuffer& framebuffer() const { return machine->framebuffer(); }
    Colour at(int x, int y) const { return machine->framebuffer().at(x, y); }

    std::vector<ScriptKey> script; // the backend reads it in place
    headless::HeadlessBackend backend;
    WatchingBackend watch{backend};
    std::unique_ptr<screen::Machine> machine;
    std::unique_ptr<game::GameState> state;
};

struct GameRig : Rig {
    explicit GameRig(std::vector<ScriptKey> keys = {}, std::uint64_t poll_limit = 0)
        : Rig(std::move(keys), poll_limit) {
        machine->fix_seed(0);
    }
};

} // namespace test_rig
