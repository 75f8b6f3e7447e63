#include "window/title_icon.h"

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "presentation/presentation.h"
#include "screen/machine.h"

#include <algorithm>
#include <vector>

namespace window {

namespace {

// Marks the black that reaches the screen's edge: the margin around the car, not the black
// inside it (its tyres, its windows).
std::vector<bool> OpenBackground(const screen::Screen& s) {
    std::vector<bool> open(static_cast<std::size_t>(s.width * s.height), false);
    std::vector<int> todo;
    auto reach = [&](int x, int y) {
        if (!s.contains(x, y) || s.at(x, y) != 0) return;
        const auto i = static_cast<std::size_t>(y * s.width + x);
        if (open[i]) return;
        open[i] = true;
        todo.push_back(static_cast<int>(i));
    };
    for (int x = 0; x < s.width; ++x)
        reach(x, 0), reach(x, s.height - 1);
    for (int y = 0; y < s.height; ++y)
        reach(0, y), reach(s.width - 1, y);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % s.width, y = i / s.width;
        reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
    }
    return open;
}

} // namespace

std::unique_ptr<Icon> TitleCarIcon() {
    const std::vector<headless::ScriptKey> no_keys;
    headless::HeadlessBackend backend(no_keys, 0);
    auto machine = std::make_unique<screen::Machine>(backend);
    auto state = std::make_unique<game::GameState>();
    try {
        game::BuildTitleCar(*state, *machine);
    } catch (const screen::ProgramEnd&) {
    }
    // The car is kept only in its image buffer once it is built; put it back on a clear screen.
    machine->SCREEN(12);
    machine->CLS();
    machine->PUT(1, 1, state->TitleCar);

    const screen::Screen& s = machine->screen();
    const std::vector<bool> open = OpenBackground(s);
    int left = s.width, right = -1, top = s.height, bottom = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (!open[static_cast<std::size_t>(y * s.width + x)]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }

    auto icon = std::make_unique<Icon>();
    if (right < 0) return icon;
    icon->empty = false;
    // Centred at one icon pixel a screen pixel: a car drawn on 640x480 fits in 256.
    const int x0 = (left + right + 1) / 2 - Icon::Size / 2;
    const int y0 = (top + bottom + 1) / 2 - Icon::Size / 2;
    for (int y = 0; y < Icon::Size; ++y)
        for (int x = 0; x < Icon::Size; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            if (!s.contains(sx, sy) || open[static_cast<std::size_t>(sy * s.width + sx)]) continue;
            icon->argb[static_cast<std::size_t>(y * Icon::Size + x)] =
                0xFF000000u | screen::Palette[s.at(sx, sy) & 15];
        }
    return icon;
}

std::vector<std::uint32_t> ScaledIcon(const Icon& icon, int size) {
    if (size <= 0) return {};
    const auto n = static_cast<std::size_t>(size);
    std::vector<std::uint32_t> out(n * n);
    // The source pixel under the middle of each target pixel.
    auto source = [size](int i) { return (2 * i + 1) * Icon::Size / (2 * size); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
                icon.argb[static_cast<std::size_t>(source(y) * Icon::Size + source(x))];
    return out;
}

} // namespace window
