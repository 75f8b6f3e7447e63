// The graphics and text statements one after another, given any arguments at all: coordinates,
// radii, angles, aspects and colours far out of range, infinities and NaNs. Besides the checks
// after every statement, each statement is held to what it promises: PSET and LINE put their
// own pixels, a filled box fills exactly its part of the screen, PAINT colours exactly the
// 4-connected region around its seed, and GET and PUT give back what they took.
#include "fuzz/fuzz_support.h"
#include "headless/headless_backend.h"
#include "screen/machine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using fuzz::Require;
using screen::Colour;
using screen::Framebuffer;
using screen::Machine;

bool OnScreen(const Framebuffer& s, int x, int y) {
    return s.contains(x, y);
}

void CheckPset(Machine& m, fuzz::Input& in) {
    const float x = in.number(), y = in.number();
    const int c = in.integer();
    m.PSET(x, y, c);
    const int px = screen::ToPixel(x), py = screen::ToPixel(y);
    if (OnScreen(m.framebuffer(), px, py))
        Require(m.framebuffer().at(px, py) == screen::ToColour(c), "PSET puts its pixel");
    Require(m.graphics().point_x == px && m.graphics().point_y == py, "PSET sets the point");
}

DICE_FUZZ_UNCOUNTED void CheckLine(Machine& m, fuzz::Input& in) {
    const float x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
    const int c = in.integer();
    const auto shape = static_cast<screen::LineShape>(in.byte() % 3);
    m.LINE(x1, y1, x2, y2, c, shape);
    const Framebuffer& s = m.framebuffer();
    const Colour colour = screen::ToColour(c);
    const int ax = screen::ToPixel(x1), ay = screen::ToPixel(y1);
    const int bx = screen::ToPixel(x2), by = screen::ToPixel(y2);
    // Both ends belong to every shape.
    if (OnScreen(s, ax, ay)) Require(s.at(ax, ay) == colour, "LINE draws its first end");
    if (OnScreen(s, bx, by)) Require(s.at(bx, by) == colour, "LINE draws its second end");
    if (shape == screen::LineShape::FilledBox) {
        const int left = std::max(std::min(ax, bx), 0),
                  right = std::min(std::max(ax, bx), s.width - 1);
        const int top = std::max(std::min(ay, by), 0),
                  bottom = std::min(std::max(ay, by), s.height - 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (s.at(x, y) != colour) fuzz::Fail("BF fills its whole box");
    }
    Require(m.graphics().point_x == bx && m.graphics().point_y == by,
            "LINE ends on its second point");
}

void CheckCircle(Machine& m, fuzz::Input& in) {
    const float x = in.number(), y = in.number();
    // Big radii are tried, but a circle a million pixels round would only make the run slow.
    float r = in.number();
    if (std::isfinite(r) && std::fabs(r) > 4096 && in.byte() % 4 != 0) r = std::fmod(r, 4096.0f);
    const int c = in.integer();
    screen::CircleArc arc;
    const std::uint8_t which = in.byte();
    if (which & 1) arc.start = in.number();
    if (which & 2) arc.end = in.number();
    if (which & 4) arc.aspect = in.number();
    m.CIRCLE(x, y, r, c, arc);
    // A whole circle at the default aspect of the 640x480 screen reaches its radius straight up,
    // down, left and right of the centre.
    const int cx = screen::ToPixel(x), cy = screen::ToPixel(y), pr = screen::ToPixel(r);
    if (which == 0 && m.framebuffer().mode == 12 && r == std::trunc(r) && r >= 0 && r <= 4096) {
        const Colour colour = screen::ToColour(c);
        const Framebuffer& s = m.framebuffer();
        const std::array<std::array<int, 2>, 4> ends = {
            {{cx + pr, cy}, {cx - pr, cy}, {cx, cy + pr}, {cx, cy - pr}}};
        for (const auto& [ex, ey] : ends)
            if (OnScreen(s, ex, ey)) Require(s.at(ex, ey) == colour, "CIRCLE reaches its radius");
    }
}

// The region PAINT must colour, found the slow and obvious way on the picture before it.
DICE_FUZZ_UNCOUNTED void CheckPaint(Machine& m, fuzz::Input& in) {
    const float x = in.number(), y = in.number();
    const int p = in.integer();
    const bool own_border = in.byte() & 1;
    const int b = own_border ? in.integer() : p;
    const Framebuffer before = m.framebuffer();
    m.PAINT(x, y, p, b);
    const Framebuffer& after = m.framebuffer();
    const Colour paint = screen::ToColour(p), border = screen::ToColour(b);
    const int sx = screen::ToPixel(x), sy = screen::ToPixel(y);
    std::vector<bool> region(static_cast<std::size_t>(before.width * before.height));
    if (OnScreen(before, sx, sy) && before.at(sx, sy) != border) {
        std::vector<std::array<int, 2>> todo = {{sx, sy}};
        region[static_cast<std::size_t>(sy * before.width + sx)] = true;
        while (!todo.empty()) {
            const auto [px, py] = todo.back();
            todo.pop_back();
            const std::array<std::array<int, 2>, 4> next = {
                {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}};
            for (const auto& [nx, ny] : next) {
                if (!OnScreen(before, nx, ny) || before.at(nx, ny) == border) continue;
                const auto i = static_cast<std::size_t>(ny * before.width + nx);
                if (region[i]) continue;
                region[i] = true;
                todo.push_back({nx, ny});
            }
        }
    }
    for (int py = 0; py < before.height; ++py)
        for (int px = 0; px < before.width; ++px) {
            const bool inside = region[static_cast<std::size_t>(py * before.width + px)];
            if (after.at(px, py) != (inside ? paint : before.at(px, py)))
                fuzz::Fail("PAINT colours exactly the region around its seed");
        }
}

DICE_FUZZ_UNCOUNTED void CheckGetPut(Machine& m, fuzz::Input& in) {
    const float x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
    // A buffer of any size, sometimes the one the rectangle needs; its exact size lets the
    // address sanitizer see a single byte read or written past it.
    std::size_t bytes = in.byte() * 16u + in.byte();
    const int w = std::abs(screen::ToPixel(x2) - screen::ToPixel(x1)) + 1;
    const int h = std::abs(screen::ToPixel(y2) - screen::ToPixel(y1)) + 1;
    if (in.byte() & 1 && w <= 640 && h <= 480) bytes = Machine::image_bytes(w, h);
    std::vector<std::uint8_t> buffer(bytes);
    for (auto& b : buffer)
        b = in.byte();
    const Framebuffer before = m.framebuffer();
    const bool got = m.GET(x1, y1, x2, y2, buffer);
    Require(before.pixels == m.framebuffer().pixels, "GET leaves the screen as it was");
    if (got) {
        // Put back where it came from, the picture changes nothing.
        m.PUT(std::min(x1, x2), std::min(y1, y2), buffer);
        if (screen::ToPixel(std::min(x1, x2)) ==
                std::min(screen::ToPixel(x1), screen::ToPixel(x2)) &&
            screen::ToPixel(std::min(y1, y2)) == std::min(screen::ToPixel(y1), screen::ToPixel(y2)))
            Require(before.pixels == m.framebuffer().pixels, "PUT gives back what GET took");
    }
    // And anything at all put anywhere.
    m.PUT(in.number(), in.number(), buffer);
}

void CheckText(Machine& m, fuzz::Input& in) {
    switch (in.byte() % 4) {
    case 0:
        m.LOCATE(in.integer(), in.integer());
        break;
    case 1:
        m.COLOR(in.integer());
        break;
    case 2:
        m.PRINT(in.text(200), in.byte() & 1 ? screen::PrintEnd::Stay : screen::PrintEnd::NewLine);
        break;
    default:
        m.PRINT(in.number(), in.byte() & 1 ? screen::PrintEnd::Stay : screen::PrintEnd::NewLine);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    headless::HeadlessBackend backend({}, 0);
    auto machine = std::make_unique<Machine>(backend);
    Machine& m = *machine;
    if (in.byte() & 1) m.SCREEN(7);
    for (int statements = 0; !in.empty() && statements < 64; ++statements) {
        switch (in.byte() % 12) {
        case 0:
            m.SCREEN(in.byte() & 1 ? 7 : in.byte() & 1 ? 12 : in.integer());
            break;
        case 1:
            m.CLS();
            break;
        case 2:
            CheckPset(m, in);
            break;
        case 3:
        case 4:
            CheckLine(m, in);
            break;
        case 5:
        case 6:
            CheckCircle(m, in);
            break;
        case 7:
            CheckPaint(m, in);
            break;
        case 8:
            m.DRAW(in.text(64));
            break;
        case 9:
            CheckGetPut(m, in);
            break;
        default:
            CheckText(m, in);
            break;
        }
        fuzz::RequireSaneMachine(m);
    }
    return 0;
}
