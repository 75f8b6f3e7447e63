#include "tools/title_icon.h"

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "presentation/presentation.h"
#include "screen/machine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace icon {

namespace {

// Marks the black that reaches the screen's edge: the margin around the car, not the black
// inside it (its tyres, its windows).
std::vector<bool> OpenBackground(const screen::Framebuffer& s) {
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

    const screen::Framebuffer& s = machine->framebuffer();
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

namespace {

std::uint32_t Opaque(int colour) {
    return 0xFF000000u | screen::Palette[colour & 15];
}

struct Canvas {
    explicit Canvas(int side) : size(side), argb(static_cast<std::size_t>(side * side), 0) {}
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    std::uint32_t& at(int x, int y) { return argb[static_cast<std::size_t>(y * size + x)]; }
    int size;
    std::vector<std::uint32_t> argb;
};

// Every clear pixel within `width` pixels of the car (across corners too) takes the outline's
// colour: the car's silhouette, drawn round it.
void AddOutline(Canvas& canvas, int width) {
    const Canvas car = canvas;
    auto opaque = [&](int x, int y) {
        return car.contains(x, y) && car.argb[static_cast<std::size_t>(y * car.size + x)] != 0;
    };
    for (int y = 0; y < canvas.size; ++y)
        for (int x = 0; x < canvas.size; ++x) {
            if (opaque(x, y)) continue;
            for (int dy = -width; dy <= width && canvas.at(x, y) == 0; ++dy)
                for (int dx = -width; dx <= width; ++dx)
                    if (opaque(x + dx, y + dy)) {
                        canvas.at(x, y) = Outline;
                        break;
                    }
        }
}

// The title car for an icon below TitleCarFrom: the same yellow car with its two black windows
// and green wheels, but as tall for its length as a small picture needs to be read (the title
// car is three and a half times as long as it is tall), every part at least two pixels.
Canvas SmallCar(int size) {
    Canvas canvas(size);
    const int length = size - 2; // inside the outline
    auto px = [length](double fraction) { return fraction * length; };
    const int cabin = std::max(4, static_cast<int>(std::lround(px(0.22))));
    const int body = std::max(3, static_cast<int>(std::lround(px(0.18))));
    const int wheel = std::max(3, static_cast<int>(std::lround(px(0.22)))); // across
    const int height = cabin + body + wheel - wheel / 2;
    const int left = 1, top = (size - height) / 2;
    auto put = [&](int x, int y, int colour) {
        if (canvas.contains(left + x, top + y)) canvas.at(left + x, top + y) = Opaque(colour);
    };

    // The cabin narrows towards the roof, as the title car's does; its windows leave a pixel of
    // yellow above them and at the cabin's sloping sides, and a pillar between them.
    const double bottom_left = px(0.2), bottom_right = px(0.8);
    const double top_left = px(0.33), top_right = px(0.67);
    const double pillar = px(0.5);
    const double pillar_half = std::max(0.5, px(0.02));
    for (int y = 0; y < cabin; ++y) {
        const double t = (y + 0.5) / cabin;
        const double from = top_left + (bottom_left - top_left) * t;
        const double to = top_right + (bottom_right - top_right) * t;
        for (int x = 0; x < length; ++x) {
            const double centre = x + 0.5;
            if (centre < from || centre > to) continue;
            const bool glass = y >= 1 && centre > from + 1 && centre < to - 1 &&
                               std::abs(centre - pillar) > pillar_half;
            put(x, y, glass ? screen::colour::Black : screen::colour::Yellow);
        }
    }
    for (int y = cabin; y < cabin + body; ++y)
        for (int x = 0; x < length; ++x)
            put(x, y, screen::colour::Yellow);
    // The wheels, centred on the body's lower edge as the title car's are, each a disc of whole
    // pixels, the same seen from either side.
    const double r = wheel / 2.0;
    for (const double centre : {px(0.24), px(0.76)}) {
        const int x0 = static_cast<int>(std::lround(centre - r)), y0 = cabin + body - wheel / 2;
        for (int y = 0; y < wheel; ++y)
            for (int x = 0; x < wheel; ++x) {
                const double dx = x + 0.5 - r, dy = y + 0.5 - r;
                const double d2 = dx * dx + dy * dy;
                if (d2 > r * r + 0.3) continue;
                put(x0 + x, y0 + y,
                    wheel >= 10 && d2 <= r * r / 25 ? screen::colour::Black
                                                    : screen::colour::Green);
            }
    }
    AddOutline(canvas, 1);
    return canvas;
}

// The title car cropped to itself and shown as large as the icon allows: whole multiples of its
// pixels where it fits them, each icon pixel the nearest of the car's where it must shrink.
Canvas LargeCar(const Icon& car, int size) {
    Canvas canvas(size);
    int left = Icon::Size, right = -1, top = Icon::Size, bottom = -1;
    for (int y = 0; y < Icon::Size; ++y)
        for (int x = 0; x < Icon::Size; ++x)
            if (car.argb[static_cast<std::size_t>(y * Icon::Size + x)] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return canvas;
    const int outline = std::max(1, size / 64);
    const int room = size - 2 * outline;
    const int car_width = right - left + 1, car_height = bottom - top + 1;
    int width = room, height = car_height * room / car_width;
    if (car_width <= room) {
        const int times = room / car_width;
        width = car_width * times, height = car_height * times;
    }
    height = std::max(height, 1);
    const int x0 = (size - width) / 2, y0 = (size - height) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + (2 * x + 1) * car_width / (2 * width);
            const int sy = top + (2 * y + 1) * car_height / (2 * height);
            canvas.at(x0 + x, y0 + y) = car.argb[static_cast<std::size_t>(sy * Icon::Size + sx)];
        }
    AddOutline(canvas, outline);
    return canvas;
}

} // namespace

std::vector<std::uint32_t> IconAt(const Icon& title_car, int size) {
    if (size < 16 || size > 4096) return {};
    return (size < TitleCarFrom ? SmallCar(size) : LargeCar(title_car, size)).argb;
}

} // namespace icon
