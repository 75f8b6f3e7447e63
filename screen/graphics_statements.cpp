#include "screen/machine.h"
#include "screen/text/command_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace screen {

namespace {
// Far enough off the screen for any figure, near enough that sums of a few stay in an int.
constexpr float PixelLimit = 1 << 24;
} // namespace

// Here, beside the statements that call them at every coordinate, so that they inline there.
int ToPixel(float value) {
    if (std::isnan(value)) return 0;
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::clamp(value, -PixelLimit, PixelLimit)));
}

Colour ToColour(int colour) {
    return static_cast<Colour>(std::clamp(colour, 0, 15));
}

void Machine::SCREEN(int number) {
    const ScreenMode* mode = FindMode(number);
    if (!mode || number == framebuffer().mode) return; // naming the mode in force does nothing
    canvas_.painter.switch_mode(*mode);
    reset_graphics_state();
    graphics_.colour = 15;
    text_ = TextState{};
}

// The drawing colour becomes the text colour, and the text cursor goes home to row 1, column 1,
// as on a fresh screen; the text colour itself stays.
void Machine::CLS() {
    canvas_.painter.clear();
    reset_graphics_state();
    graphics_.colour = text_.colour;
    text_.row = 1;
    text_.column = 1;
}

void Machine::PSET(float x, float y, int colour) {
    graphics_.colour = ToColour(colour);
    PSET(x, y);
}

void Machine::PSET(float x, float y) {
    const Point at{ToPixel(x), ToPixel(y)};
    graphics_.use_point(at);
    canvas_.painter.pixel(at, static_cast<Colour>(graphics_.colour));
}

void Machine::LINE(float x1, float y1, float x2, float y2, int colour, LineShape shape) {
    const Point a{ToPixel(x1), ToPixel(y1)}, b{ToPixel(x2), ToPixel(y2)};
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    graphics_.use_point(b);

    switch (shape) {
    case LineShape::Line:
        canvas_.painter.line(a, b, c);
        return;
    case LineShape::FilledBox:
        canvas_.painter.fill(Rect::spanning(a, b), c);
        return;
    case LineShape::Box:
        canvas_.painter.line(a, {b.x, a.y}, c);
        canvas_.painter.line({a.x, b.y}, b, c);
        canvas_.painter.line(a, {a.x, b.y}, c);
        canvas_.painter.line({b.x, a.y}, b, c);
        return;
    }
}

namespace {

struct Angle {
    double radians = 0;
    bool radius_line = false; // a negative angle also draws the radius to its end
};

Angle ToAngle(float value) {
    if (!std::isfinite(value)) return {0, value < 0};
    return {std::fabs(static_cast<double>(value)), value < 0};
}

} // namespace

// An arc's ends are the ring's pixels nearest the start and end angles, and every pixel of the
// ring counterclockwise between them is drawn, both ends included. The other reading, keeping
// only the pixels whose own angle lies between start and end, loses the pixel next to where an
// angle falls just short of a ring pixel: the bowls of the title's P and R, which end at 1.5
// just short of the top of their stems, would then stop one pixel short, and their fills would
// run out over the whole screen.
void Machine::CIRCLE(float x, float y, float radius, int colour, CircleArc arc) {
    const Point centre{ToPixel(x), ToPixel(y)};
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    graphics_.use_point(centre);
    if (std::isnan(radius)) return;
    const std::int64_t r = ToPixel(radius);
    if (r < 0) return;

    // Aspect up to 1 squeezes the vertical offsets, above 1 the horizontal ones. The factor is
    // taken to the nearest 1/256 before it scales: the default 213/256 is exact, and for the
    // title's 1.5 (170.67/256) every offset up to its radius of 30 comes out as unrounded.
    RingScale scale{256, ModeOf(framebuffer()).aspect};
    if (arc.aspect && *arc.aspect > 0 && std::isfinite(*arc.aspect)) {
        const double aspect = *arc.aspect;
        scale.y = 256;
        if (aspect <= 1)
            scale.y = std::llround(256 * aspect);
        else
            scale.x = std::llround(256 / aspect);
    }
    std::optional<RingArc> part;
    if (arc.start || arc.end) {
        Angle start, end{2 * std::numbers::pi, false};
        if (arc.start) start = ToAngle(*arc.start);
        if (arc.end) end = ToAngle(*arc.end);
        part = RingArc{start.radians, end.radians, start.radius_line, end.radius_line};
    }
    canvas_.painter.ring(centre, r, scale, part, c);
}

void Machine::PAINT(float x, float y, int paint, int border) {
    const Point seed{ToPixel(x), ToPixel(y)};
    const Colour p = ToColour(paint);
    graphics_.colour = p;
    graphics_.use_point(seed);
    canvas_.painter.span_fill(seed, p, ToColour(border));
}

std::size_t Machine::image_bytes(int width, int height) {
    return Painter::picture_bytes(width, height);
}

// GET and PUT copy pixels and draw nothing: the current point and colour stay those of the last
// drawing statement.
bool Machine::GET(float x1, float y1, float x2, float y2, std::span<std::uint8_t> buffer) {
    return canvas_.painter.get(
        Rect::spanning({ToPixel(x1), ToPixel(y1)}, {ToPixel(x2), ToPixel(y2)}), buffer);
}

void Machine::PUT(float x, float y, std::span<const std::uint8_t> buffer) {
    canvas_.painter.put({ToPixel(x), ToPixel(y)}, buffer);
}

namespace {

// How far off the screen the pen may wander: the same bound as any coordinate the game passes,
// so a stroke handed to the line routine never overflows its arithmetic.
constexpr std::int64_t PenLimit = std::int64_t{1} << 24;
// No single count goes further than this (after scaling), which keeps the stroke's direction
// and the on-screen part of it exact for any count that can reach the screen at all.
constexpr std::int64_t CountLimit = std::int64_t{1} << 23;
// Digits beyond this stop adding to a number; such counts are clamped anyway.
constexpr std::int64_t NumberLimit = 1'000'000'000;

// The unit step of each direction command, y growing downward.
struct Step {
    char command;
    int dx, dy;
};
constexpr Step Steps[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
                          {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};

const Step* StepOf(char command) {
    for (const Step& step : Steps)
        if (step.command == command) return &step;
    return nullptr;
}

// An optional sign and at least one digit; nothing is taken back on failure, so a bad number
// costs only what was read of it.
std::optional<std::int64_t> Number(CommandReader& in) {
    const bool negative = in.peek() == '-';
    if (in.peek() == '+' || in.peek() == '-') in.take();
    const auto value = in.digits(NumberLimit);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

bool AtSign(const CommandReader& in) {
    return in.peek() == '+' || in.peek() == '-';
}

// The turn as the pen sees it: a move (dx, dy) becomes (dx·cos + dy·sin/k, dy·cos − dx·sin·k)
// with k the mode's default aspect, which keeps turned strokes the same length on the screen
// as the pixels' shape makes them look.
struct Turn {
    double cos = 1, sin = 0, aspect = 1;

    // A TA is met many times a frame in the title's lettering: each angle's cosine and sine are
    // worked out once.
    Turn(int degrees, double mode_aspect) : aspect(mode_aspect) {
        static const auto table = [] {
            std::array<std::array<double, 2>, 721> turns{};
            for (int d = -360; d <= 360; ++d) {
                const auto [c, s] = exact(d);
                turns[static_cast<std::size_t>(d + 360)] = {c, s};
            }
            return turns;
        }();
        const auto& entry = table[static_cast<std::size_t>(std::clamp(degrees, -360, 360) + 360)];
        cos = entry[0];
        sin = entry[1];
    }

    static std::array<double, 2> exact(int degrees) {
        // The quarter turns are exact, so that a long stroke at TA90 stays on its column.
        switch (((degrees % 360) + 360) % 360) {
        case 0:
            return {1, 0};
        case 90:
            return {0, 1};
        case 180:
            return {-1, 0};
        case 270:
            return {0, -1};
        default:
            break;
        }
        const double radians = degrees * (3.14159265358979323846 / 180.0);
        // A half, as at 30 and 60 degrees, is made exact too: a move that turns to exactly half
        // of a 1/256 must see the tie to round it to even, not a hair to one side of it.
        const auto exact_half = [](double v) {
            return std::fabs(std::fabs(v) - 0.5) < 1e-12 ? std::copysign(0.5, v) : v;
        };
        return {exact_half(std::cos(radians)), exact_half(std::sin(radians))};
    }

    // The move in 1/256 pixel, rounded (half to even, as the game's coordinates are).
    std::int64_t x(std::int64_t dx, std::int64_t dy) const {
        return static_cast<std::int64_t>(
            std::nearbyint(256.0 * (double(dx) * cos + double(dy) * sin / aspect)));
    }
    std::int64_t y(std::int64_t dx, std::int64_t dy) const {
        return static_cast<std::int64_t>(
            std::nearbyint(256.0 * (double(dy) * cos - double(dx) * sin * aspect)));
    }
};

} // namespace

// The pen is the current point plus a fraction of a pixel in 1/256 on each axis. Turned moves
// land between pixels and the fraction carries the remainder on to the next move, so that a
// turned outline closes where its unturned counterpart would; the pixel is the pen's floor.
// A move draws a line from the old pixel to the new one in the current colour.
//
// How the script's commands read:
// - "M" is never turned. A relative "M" (a sign before x) is scaled like a count, being a
//   distance in the script's units; an absolute one names a pixel and is not. Either sets the
//   pen's fractions to the pixel's middle, as using any point does.
// - The B prefix waits for the next move, whatever stands between.
// - A count may carry a sign ("U-5" goes down); a sign with no digits is a bad number, and the
//   command it belongs to is skipped. A move with no number at all moves one unit.
// - "S" outside 0..255 and "TA" outside -360..360 are skipped and leave the old value.
void Machine::DRAW(std::string_view script) {
    CommandReader in(script, CommandReader::Blanks::Skipped);
    Turn turn(graphics_.angle, ModeOf(framebuffer()).aspect / 256.0);
    std::int64_t pen_x = std::int64_t{graphics_.point_x} * 256 + graphics_.pen_fraction_x;
    std::int64_t pen_y = std::int64_t{graphics_.point_y} * 256 + graphics_.pen_fraction_y;
    bool blind = false;

    const auto scaled = [&](std::int64_t count) {
        if (graphics_.scale != 0) count = count * graphics_.scale / 4; // truncates toward zero
        return std::clamp(count, -CountLimit, CountLimit);
    };
    const auto go_to = [&](std::int64_t x, std::int64_t y) {
        pen_x = std::clamp(x, -PenLimit * 256, PenLimit * 256);
        pen_y = std::clamp(y, -PenLimit * 256, PenLimit * 256);
        const int old_x = graphics_.point_x, old_y = graphics_.point_y;
        graphics_.point_x = static_cast<int>(pen_x >> 8); // floor, also below zero
        graphics_.point_y = static_cast<int>(pen_y >> 8);
        graphics_.pen_fraction_x = static_cast<int>(pen_x & 255);
        graphics_.pen_fraction_y = static_cast<int>(pen_y & 255);
        if (!blind)
            canvas_.painter.line({old_x, old_y}, {graphics_.point_x, graphics_.point_y},
                                 static_cast<Colour>(graphics_.colour));
        blind = false;
    };

    while (!in.done()) {
        const char command = in.take();
        if (const Step* step = StepOf(command)) {
            std::int64_t count = 1; // when no number follows
            if (AtSign(in) || in.at_digit()) {
                const auto n = Number(in);
                if (!n) continue;
                count = *n;
            }
            const std::int64_t dx = step->dx * scaled(count), dy = step->dy * scaled(count);
            go_to(pen_x + turn.x(dx, dy), pen_y + turn.y(dx, dy));
            continue;
        }
        switch (command) {
        case 'B':
            blind = true;
            continue;
        case 'M': {
            const bool relative = AtSign(in);
            const auto x = Number(in);
            if (!x || !in.take_if(',')) continue;
            const auto y = Number(in);
            if (!y) continue;
            if (relative)
                go_to((std::int64_t{graphics_.point_x} + scaled(*x)) * 256 + 128,
                      (std::int64_t{graphics_.point_y} + scaled(*y)) * 256 + 128);
            else
                go_to(std::clamp(*x, -PenLimit, PenLimit) * 256 + 128,
                      std::clamp(*y, -PenLimit, PenLimit) * 256 + 128);
            continue;
        }
        case 'C':
            if (const auto c = Number(in))
                graphics_.colour = ToColour(static_cast<int>(std::clamp<std::int64_t>(*c, 0, 255)));
            continue;
        case 'S':
            if (const auto s = Number(in); s && *s >= 0 && *s <= 255)
                graphics_.scale = static_cast<int>(*s);
            continue;
        case 'T':
            if (!in.take_if('A')) continue;
            if (const auto a = Number(in); a && *a >= -360 && *a <= 360) {
                graphics_.angle = static_cast<int>(*a);
                turn = Turn(graphics_.angle, turn.aspect);
            }
            continue;
        default:
            continue; // unknown: skipped
        }
    }
}

} // namespace screen
