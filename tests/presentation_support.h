#pragma once
// The presentation screens in-process: a headless machine that can watch every frame it shows.

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "presentation/presentation.h"
#include "screen/machine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace presentation_test {

using screen::Colour;
using screen::Key;
using screen::ScriptKey;

// The headless backend, with a look at the screen each time the machine shows it.
class WatchingBackend final : public screen::Backend {
  public:
    WatchingBackend(std::span<const ScriptKey> script, std::uint64_t poll_limit)
        : inner(script, poll_limit) {}
    void present(const screen::Screen& screen) override {
        inner.present(screen);
        if (on_present) on_present(screen);
    }
    void connect(screen::KeyQueue* keys) override { inner.connect(keys); }
    void take_keys(screen::Wait wait) override { inner.take_keys(wait); }
    bool sound(std::span<const std::int16_t> samples) override { return inner.sound(samples); }
    double clock() override { return inner.clock(); }
    void sleep_until(double when) override { inner.sleep_until(when); }
    double time_of_day() override { return 0; }

    screen::HeadlessBackend inner;
    std::function<void(const screen::Screen&)> on_present;
};

struct Rig {
    explicit Rig(std::vector<ScriptKey> keys = {}, std::uint64_t poll_limit = 0)
        : script(std::move(keys)), backend(script, poll_limit),
          machine(std::make_unique<screen::Machine>(backend)),
          state(std::make_unique<game::GameState>()) {
        machine->fix_seed(0);
    }
    screen::Machine& m() { return *machine; }
    const screen::Screen& screen() const { return machine->screen(); }
    Colour at(int x, int y) const { return machine->screen().at(x, y); }

    std::vector<ScriptKey> script;
    WatchingBackend backend;
    std::unique_ptr<screen::Machine> machine;
    std::unique_ptr<game::GameState> state;
};

// A pixel of a picture in GET's layout, read straight from its planes.
inline Colour PicturePixel(std::span<const std::uint8_t> picture, int x, int y) {
    const int width = picture[0] | picture[1] << 8;
    const int plane_bytes = (width + 7) / 8;
    const std::size_t row = 4 + static_cast<std::size_t>(y) * 4 * plane_bytes;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t bits = picture[row + plane * plane_bytes + x / 8];
        if (bits & (0x80 >> (x % 8))) colour |= 1 << plane;
    }
    return static_cast<Colour>(colour);
}

inline int CountColour(const screen::Screen& screen, Colour colour) {
    int count = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            count += screen.at(x, y) == colour;
    return count;
}

// How many pixels of one colour lie outside the area `inside` allows.
template <class Inside>
int CountOutside(const screen::Screen& screen, Colour colour, Inside inside) {
    int count = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.at(x, y) == colour && !inside(x, y)) ++count;
    return count;
}

} // namespace presentation_test
