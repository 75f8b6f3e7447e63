#include "screen/machine.h"
#include "screen/painter/fill.h"
#include "tests/picture.h"
#include "tests/rig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using screen::LineShape;
using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class Graphics : public ::testing::Test {
  protected:
    test_rig::Rig rig;
    screen::Machine* const m = rig.machine.get();

    const screen::Framebuffer& s() const { return m->framebuffer(); }
    Pixels of_colour(int colour) const {
        Pixels found;
        for (int y = 0; y < s().height; ++y)
            for (int x = 0; x < s().width; ++x)
                if (s().at(x, y) == colour) found.insert({x, y});
        return found;
    }
    Pixels lit() const {
        Pixels found;
        for (int y = 0; y < s().height; ++y)
            for (int x = 0; x < s().width; ++x)
                if (s().at(x, y) != 0) found.insert({x, y});
        return found;
    }
    static Pixels around(int cx, int cy, const Pixels& offsets) {
        Pixels placed;
        for (auto [dx, dy] : offsets)
            placed.insert({cx + dx, cy + dy});
        return placed;
    }
    static Pixels rectangle(int left, int top, int right, int bottom) {
        Pixels inside;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                inside.insert({x, y});
        return inside;
    }
};

// --- LINE ---

TEST_F(Graphics, LinePixelsFollowTheThreeQuarterRuleFromTheLeftEnd) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels pixels;
    };
    const std::vector<Case> cases = {
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}}, // the same line from its right
        {10, 10, 7, 12, {{7, 12}, {8, 11}, {9, 10}, {10, 10}}}, // left end lower, rising
        {0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},         // steep
        {1, 0, 0, 3, {{0, 3}, {1, 2}, {1, 1}, {1, 0}}},         // steep, from its lower left end
        {0, 0, 8, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}}},
        {3, 5, 3, 2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {2, 2, 2, 2, {{2, 2}}},
    };
    for (const Case& c : cases) {
        m->CLS();
        m->LINE(static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2),
                static_cast<float>(c.y2), 20);
        EXPECT_EQ(of_colour(15), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        EXPECT_EQ(m->graphics().point_x, c.x2);
        EXPECT_EQ(m->graphics().point_y, c.y2);
        EXPECT_EQ(m->graphics().colour, 15); // above 15 counts as 15
    }
}

TEST_F(Graphics, LineRoundsHalfToEvenAndClipsWithoutChangingItsPixels) {
    m->LINE(2.5f, 3.5f, 5.5f, 3.5f, 2); // (2,4)-(6,4)
    EXPECT_EQ(of_colour(2), rectangle(2, 4, 6, 4));
    // A line far longer than the screen: the part on the screen is that of the whole line.
    m->CLS();
    m->LINE(-1000, -250, 1000, 250, 3);
    Pixels expected;
    for (int x = 0; x < 640; ++x) {
        const int y = -250 + (4 * (x + 1000) * 500 + 3 * 2000) / (4 * 2000);
        if (y >= 0 && y < 480) expected.insert({x, y});
    }
    EXPECT_EQ(of_colour(3), expected);
}

// Lines that start, end or run beside the screen on every side, in both modes: the pixels on the
// screen are those of the whole line by the three-quarter rule, and no others.
TEST_F(Graphics, LinesCutByTheScreenKeepTheirPixelsOnIt) {
    std::uint32_t seed = 12345;
    const auto next = [&](int span) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(span));
    };
    for (const int mode : {12, 7}) {
        m->SCREEN(mode);
        const int w = s().width, h = s().height;
        for (int n = 0; n < 600; ++n) {
            const int reach = n % 3 == 0 ? 40 : 2 * w;
            int x1 = next(w + 2 * reach) - reach, y1 = next(h + 2 * reach) - reach;
            int x2 = next(w + 2 * reach) - reach, y2 = next(h + 2 * reach) - reach;
            if (n % 5 == 0) y2 = y1 + next(3) - 1; // nearly level
            if (n % 7 == 0) x2 = x1 + next(3) - 1; // nearly upright
            m->CLS();
            m->LINE(float(x1), float(y1), float(x2), float(y2), 5);
            if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
            const long dx = x2 - x1, dy = std::abs(y2 - y1), step = y2 < y1 ? -1 : 1;
            const long along = std::max(dx, dy), across = std::min(dx, dy);
            Pixels expected;
            for (long j = 0; j <= along; ++j) {
                const long off = along == 0 ? 0 : (4 * j * across + 3 * along) / (4 * along);
                const long x = dx >= dy ? x1 + j : x1 + off;
                const long y = dx >= dy ? y1 + step * off : y1 + step * j;
                if (x >= 0 && x < w && y >= 0 && y < h) expected.insert({int(x), int(y)});
            }
            ASSERT_EQ(of_colour(5), expected)
                << mode << ": " << x1 << "," << y1 << " - " << x2 << "," << y2;
        }
    }
}

TEST_F(Graphics, BoxesInAnyCornerOrder) {
    const Pixels filled = rectangle(2, 3, 5, 7);
    Pixels outline = filled;
    for (const Pixel& p : rectangle(3, 4, 4, 6))
        outline.erase(p);
    const std::array<std::array<int, 4>, 4> corners = {
        {{2, 3, 5, 7}, {5, 7, 2, 3}, {2, 7, 5, 3}, {5, 3, 2, 7}}};
    for (auto [x1, y1, x2, y2] : corners) {
        m->CLS();
        m->LINE(float(x1), float(y1), float(x2), float(y2), 4, LineShape::FilledBox);
        EXPECT_EQ(of_colour(4), filled);
        m->CLS();
        m->LINE(float(x1), float(y1), float(x2), float(y2), 4, LineShape::Box);
        EXPECT_EQ(of_colour(4), outline);
        EXPECT_EQ(m->graphics().point_x, x2);
    }
    m->CLS();
    m->LINE(-5, 470, 3, 500, 6, LineShape::FilledBox);
    EXPECT_EQ(of_colour(6), rectangle(0, 470, 3, 479));
    m->CLS();
    m->LINE(-5, 470, 3, 500, 6, LineShape::Box);
    Pixels sides = rectangle(3, 470, 3, 479); // its right side and the end of its top
    for (const Pixel& p : rectangle(0, 470, 2, 470))
        sides.insert(p);
    EXPECT_EQ(of_colour(6), sides);
}

// --- CIRCLE ---

// The midpoint octant of radius 15, worked by hand from (0,15) with d = 1 - r.
const Pixels Octant15 = {{0, 15}, {1, 15}, {2, 15}, {3, 15}, {4, 14}, {5, 14},
                         {6, 14}, {7, 13}, {8, 13}, {9, 12}, {10, 11}};

Pixels Mirrored(const Pixels& octant, int x_scale = 256, int y_scale = 256) {
    const auto scale = [](int v, int a) {
        const int size = (std::abs(v) * a + 128) / 256;
        return v < 0 ? -size : size;
    };
    Pixels all;
    for (auto [x, y] : octant)
        for (auto [u, v] : {Pixel{x, y}, Pixel{y, x}})
            for (int sx : {-1, 1})
                for (int sy : {-1, 1})
                    all.insert({scale(sx * u, x_scale), -scale(sy * v, y_scale)});
    return all;
}

TEST_F(Graphics, CirclesFollowTheMidpointRule) {
    m->CIRCLE(100, 100, 1, 7);
    EXPECT_EQ(lit(), around(100, 100, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
    m->CLS();
    m->CIRCLE(100, 100, 0, 7);
    EXPECT_EQ(lit(), around(100, 100, {{0, 0}}));
    m->CLS();
    m->CIRCLE(100, 100, 15, 7);
    EXPECT_EQ(lit(), around(100, 100, Mirrored(Octant15)));
    EXPECT_EQ(m->graphics().point_x, 100);
    EXPECT_EQ(m->graphics().point_y, 100);
    EXPECT_EQ(m->graphics().colour, 7);
}

TEST_F(Graphics, CircleAspect) {
    // SCREEN 7 squeezes the vertical offsets by 213/256 unless told otherwise.
    m->SCREEN(7);
    m->CIRCLE(100, 100, 15, 7);
    EXPECT_EQ(lit(), around(100, 100, Mirrored(Octant15, 256, 213)));
    m->CLS();
    m->CIRCLE(100, 100, 15, 7, {.aspect = 1});
    EXPECT_EQ(lit(), around(100, 100, Mirrored(Octant15)));

    // The title's O: aspect 1.5 divides the horizontal radius, giving 20 across and 30 up.
    m->SCREEN(12);
    m->CIRCLE(515, 219, 30, 1, {.aspect = 1.5f});
    const Pixels o = lit();
    auto [left, right] = std::minmax_element(o.begin(), o.end());
    EXPECT_EQ(left->first, 495);
    EXPECT_EQ(right->first, 535);
    int top = 480, bottom = -1;
    for (auto [x, y] : o)
        top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(top, 189);
    EXPECT_EQ(bottom, 249);
    EXPECT_TRUE(o.contains({515, 189}) && o.contains({495, 219}));
}

TEST_F(Graphics, ArcsRunCounterclockwiseAndKeepBothEnds) {
    const float pi = std::numbers::pi_v<float>;
    // A quarter from angle 0 up to straight up (y grows downwards on the screen).
    m->CIRCLE(50, 50, 1, 7, {.start = 0, .end = pi / 2});
    EXPECT_EQ(lit(), around(50, 50, {{1, 0}, {0, -1}}));
    // From the top round the left side to the bottom.
    m->CLS();
    m->CIRCLE(50, 50, 15, 7, {.start = pi / 2, .end = 3 * pi / 2});
    Pixels left_half;
    for (Pixel p : Mirrored(Octant15))
        if (p.first <= 0) left_half.insert(p);
    EXPECT_EQ(lit(), around(50, 50, left_half));
    // The arc may cross angle 0; a whole turn is the whole circle; equal angles one pixel.
    m->CLS();
    m->CIRCLE(50, 50, 15, 7, {.start = 3 * pi / 2, .end = pi / 2});
    Pixels right_half;
    for (Pixel p : Mirrored(Octant15))
        if (p.first >= 0) right_half.insert(p);
    EXPECT_EQ(lit(), around(50, 50, right_half));
    m->CLS();
    m->CIRCLE(50, 50, 15, 7, {.start = 0, .end = 2 * pi});
    EXPECT_EQ(lit(), around(50, 50, Mirrored(Octant15)));
    m->CLS();
    m->CIRCLE(50, 50, 15, 7, {.start = 1, .end = 1});
    EXPECT_EQ(lit().size(), 1u);
}

// The midpoint rule stepped as it is usually written, to hold the circles against.
Pixels MidpointOctant(int r) {
    Pixels octant;
    for (int x = 0, y = r, d = 1 - r; x <= y;) {
        octant.insert({x, y});
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
    return octant;
}

// An arc from an angle to itself is the circle pixel nearest the rounded point at that angle,
// scaled like the circle; where several are equally near, the arc keeps them all, as it keeps
// both its ends.
TEST_F(Graphics, AnArcEndIsTheCirclePixelNearestItsAngle) {
    struct Shape {
        int mode;
        std::optional<float> aspect;
        int x_scale, y_scale;
    };
    const Shape shapes[] = {{12, std::nullopt, 256, 256},
                            {7, std::nullopt, 256, 213},
                            {12, 1.5f, 171, 256},
                            {12, 0.3f, 256, 77}};
    for (const Shape& shape : shapes) {
        m->SCREEN(shape.mode);
        for (int r : {1, 2, 3, 5, 8, 13, 20, 40, 90}) {
            const Pixels ring = Mirrored(MidpointOctant(r), shape.x_scale, shape.y_scale);
            m->CLS();
            m->CIRCLE(100, 100, float(r), 7, {.aspect = shape.aspect});
            ASSERT_EQ(lit(), around(100, 100, ring)) << r;
            for (double t = 0; t < 2 * std::numbers::pi; t += 0.05) {
                m->LINE(0, 0, 199, 199, 0, LineShape::FilledBox);
                const auto angle = static_cast<float>(t);
                m->CIRCLE(100, 100, float(r), 7,
                          {.start = angle, .end = angle, .aspect = shape.aspect});
                Pixels drawn;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x)
                        if (s().at(x, y)) drawn.insert({x - 100, y - 100});
                ASSERT_FALSE(drawn.empty());
                const auto scale = [](double v, int a) {
                    const int size = (int(std::abs(v)) * a + 128) / 256;
                    return v < 0 ? -size : size;
                };
                const int tx = scale(std::nearbyint(r * std::cos(double(angle))), shape.x_scale);
                const int ty = -scale(std::nearbyint(r * std::sin(double(angle))), shape.y_scale);
                const auto distance = [&](Pixel p) {
                    return (p.first - tx) * (p.first - tx) + (p.second - ty) * (p.second - ty);
                };
                int nearest = std::numeric_limits<int>::max();
                for (Pixel p : ring)
                    nearest = std::min(nearest, distance(p));
                for (Pixel p : drawn) {
                    EXPECT_TRUE(ring.contains(p)) << r << " " << t << " " << shape.y_scale;
                    EXPECT_EQ(distance(p), nearest) << r << " " << t << " " << shape.y_scale;
                }
            }
        }
    }
}

TEST_F(Graphics, NegativeAnglesAddTheirRadiusLines) {
    // The counter of the title's P: half a circle of radius 2 and the line down to its start.
    m->CIRCLE(120, 209, 2, 1, {.start = -4.69f, .end = 1.29f});
    EXPECT_EQ(lit(),
              around(120, 209, {{0, 2}, {1, 2}, {2, 1}, {2, 0}, {2, -1}, {1, -2}, {0, 1}, {0, 0}}));
    // Both ends negative: a closed quarter from (10,0) round to (0,-10).
    m->CLS();
    m->CIRCLE(50, 50, 10, 7, {.start = -0.0001f, .end = -std::numbers::pi_v<float> / 2});
    const Pixels quarter = lit();
    for (int d = 0; d <= 10; ++d) {
        EXPECT_TRUE(quarter.contains({50 + d, 50}));
        EXPECT_TRUE(quarter.contains({50, 50 - d}));
    }
    EXPECT_FALSE(quarter.contains({49, 50}));
}

// The P of the title's PRISTATO, with the strokes of its DRAW script as lines: the bowl must
// meet the stem at both ends, so that the fill stays in the letter.
TEST_F(Graphics, TheTitlesPClosesAndItsFillStaysInside) {
    const int w = 209;
    m->LINE(100, w + 40, 100, w - 20, 1);
    m->LINE(100, w - 20, 120, w - 20, 1);
    m->LINE(120, w - 2, 120, w + 2, 1);
    m->LINE(120, w + 20, 120, w + 40, 1);
    m->LINE(120, w + 40, 100, w + 40, 1);
    m->CIRCLE(120, w, 2, 1, {.start = -4.69f, .end = 1.29f});
    m->CIRCLE(120, w, 20, 1, {.start = 4.69f, .end = 1.5f});
    EXPECT_EQ(s().at(121, w - 20), 1); // the bowl's last pixel touches the stem's top
    m->PAINT(105, w + 38, 1);
    EXPECT_EQ(s().at(0, 0), 0);
    EXPECT_EQ(s().at(139, w), 1);
    EXPECT_EQ(s().at(141, w), 0);
    EXPECT_EQ(s().at(121, w), 0); // the counter stays black
    EXPECT_EQ(s().at(110, w + 30), 1);
    EXPECT_EQ(m->graphics().point_x, 105);
    EXPECT_EQ(m->graphics().point_y, w + 38);
}

// --- PAINT ---

TEST_F(Graphics, PaintFillsASquareInsideItsBorder) {
    m->SCREEN(7);
    m->LINE(40, 30, 60, 50, 15, LineShape::Box);
    m->PAINT(50, 40, 3, 15);
    EXPECT_EQ(of_colour(3), rectangle(41, 31, 59, 49)); // 19 x 19
    EXPECT_EQ(of_colour(15).size(), 80u);
    EXPECT_EQ(m->graphics().colour, 3);
    EXPECT_EQ(m->graphics().point_x, 50);
    EXPECT_EQ(m->graphics().point_y, 40);
}

TEST_F(Graphics, PaintSeedsThatPaintNothing) {
    m->LINE(10, 10, 20, 20, 15, LineShape::Box);
    struct Case {
        float x, y;
    };
    const Case seeds[] = {{10, 15}, {-1, 15}, {640, 15}, {15, 480}, {NaN, Inf}, {-Inf, 15}};
    for (Case c : seeds) {
        m->PAINT(c.x, c.y, 4, 15);
        EXPECT_TRUE(of_colour(4).empty()) << c.x << "," << c.y;
        EXPECT_EQ(m->graphics().colour, 4);
    }
    // A seed already of the border colour paints nothing, even when paint and border differ.
    m->PAINT(15, 10, 9, 15);
    EXPECT_TRUE(of_colour(9).empty());
}

TEST_F(Graphics, PaintTakesEveryNonBorderPixelEvenOfThePaintColour) {
    m->LINE(10, 10, 40, 30, 15, LineShape::Box);
    m->LINE(25, 11, 25, 29, 3);                       // a wall of the paint colour itself
    m->LINE(30, 15, 33, 18, 4, LineShape::FilledBox); // an island of another colour
    m->LINE(14, 14, 18, 18, 15, LineShape::Box);      // a walled-in pocket that stays
    m->PAINT(12, 12, 3, 15);
    Pixels inside = rectangle(11, 11, 39, 29);
    for (const Pixel& p : rectangle(14, 14, 18, 18))
        inside.erase(p);
    EXPECT_EQ(of_colour(3), inside);
    EXPECT_EQ(s().at(16, 16), 0);
    EXPECT_EQ(s().at(5, 5), 0);
}

// An independent flood fill to hold the span fill against.
void ReferenceFill(screen::Framebuffer& framebuffer, int x, int y, screen::Colour paint,
                   screen::Colour border) {
    std::vector<bool> seen(static_cast<std::size_t>(framebuffer.width * framebuffer.height));
    std::deque<Pixel> queue{{x, y}};
    seen[static_cast<std::size_t>(y * framebuffer.width + x)] = true;
    while (!queue.empty()) {
        auto [px, py] = queue.front();
        queue.pop_front();
        framebuffer.at(px, py) = paint;
        const Pixel near[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (auto [nx, ny] : near) {
            if (!framebuffer.contains(nx, ny) || framebuffer.at(nx, ny) == border) continue;
            auto i = static_cast<std::size_t>(ny * framebuffer.width + nx);
            if (!seen[i]) seen[i] = true, queue.emplace_back(nx, ny);
        }
    }
}

// Random walls and islands, filled by the machine and, with a stack of a few spans or none that
// must overflow, by the span fill on its own: all as the reference.
TEST_F(Graphics, PaintMatchesAPlainFloodFillOnRandomMazes) {
    auto scratch = std::make_unique<screen::FillScratch>();
    std::uint32_t random = 12345;
    const auto next = [&] { return random = random * 1103515245 + 12345, random >> 16; };
    for (int mode : {12, 7}) {
        for (int density : {30, 45}) {
            for (auto [paint, border] : std::array<Pixel, 2>{{{5, 5}, {5, 9}}}) {
                m->SCREEN(mode);
                m->CLS();
                for (int y = 0; y < s().height; ++y)
                    for (int x = 0; x < s().width; ++x)
                        if (static_cast<int>(next() % 100) < density)
                            m->PSET(float(x), float(y), std::array{border, 3, paint}[next() % 3]);
                const int sx = s().width / 2, sy = s().height / 2;
                m->PSET(float(sx), float(sy), 0);
                auto expected = std::make_unique<screen::Framebuffer>(s());
                ReferenceFill(*expected, sx, sy, screen::Colour(paint), screen::Colour(border));
                SCOPED_TRACE(testing::Message() << mode << " " << density << " " << paint);
                for (std::size_t capacity : {0, 3}) {
                    auto small = std::make_unique<screen::Framebuffer>(s());
                    screen::SpanFill(*small, sx, sy, screen::Colour(paint), screen::Colour(border),
                                     *scratch, capacity);
                    EXPECT_TRUE(picture_test::SamePicture(*small, *expected)) << capacity;
                    EXPECT_TRUE(std::all_of(scratch->pending.begin(), scratch->pending.end(),
                                            [](std::uint64_t word) { return word == 0; }));
                }
                m->PAINT(float(sx), float(sy), paint, border);
                EXPECT_TRUE(picture_test::SamePicture(s(), *expected));
            }
        }
    }
}

// The visited stamps wrap after 2^32 fills with paint and border apart: every row must then
// forget the fills before, or a row stamped by the fill 2^32 back would count as reached.
TEST(SpanFill, FillsAsBeforeOnceTheStampsHaveWrapped) {
    auto scratch = std::make_unique<screen::FillScratch>();
    auto framebuffer = std::make_unique<screen::Framebuffer>();
    const auto frame = [&](int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x)
            framebuffer->at(x, y1) = framebuffer->at(x, y2) = 15;
        for (int y = y1; y <= y2; ++y)
            framebuffer->at(x1, y) = framebuffer->at(x2, y) = 15;
    };
    frame(10, 10, 40, 30);
    frame(10, 100, 40, 120);
    screen::SpanFill(*framebuffer, 20, 20, 5, 15, *scratch); // stamps rows 11 to 29
    scratch->visited.stamp = std::numeric_limits<std::uint32_t>::max();
    screen::SpanFill(*framebuffer, 20, 110, 5, 15, *scratch); // the stamp wraps, in other rows
    auto expected = std::make_unique<screen::Framebuffer>(*framebuffer);
    ReferenceFill(*expected, 20, 20, 6, 15);
    screen::SpanFill(*framebuffer, 20, 20, 6, 15, *scratch);
    EXPECT_TRUE(picture_test::SamePicture(*framebuffer, *expected));
}

TEST_F(Graphics, PaintCoversAnOpenScreen) {
    const auto count = [&](int colour) {
        return std::count(s().pixels.begin(), s().pixels.end(), colour);
    };
    m->PAINT(0, 479, 2, 15);
    EXPECT_EQ(count(2), 640 * 480);
    m->PAINT(639, 0, 6); // paint = border: the seed is not of colour 6, so all turns 6
    EXPECT_EQ(count(6), 640 * 480);
}

// --- SCREEN and CLS ---

TEST_F(Graphics, ScreenAndClsResetTheSharedState) {
    m->COLOR(4);
    m->PSET(5, 5, 9);
    m->SCREEN(12); // the mode in force: nothing happens
    EXPECT_EQ(s().at(5, 5), 9);
    EXPECT_EQ(m->graphics().colour, 9);
    EXPECT_EQ(m->text().colour, 4);

    m->CLS(); // current colour = the text colour
    EXPECT_EQ(s().at(5, 5), 0);
    EXPECT_EQ(m->graphics().colour, 4);
    EXPECT_EQ(m->graphics().point_x, 320);
    EXPECT_EQ(m->graphics().point_y, 240);
    EXPECT_EQ(m->graphics().scale, 0);
    EXPECT_EQ(m->graphics().angle, 0);

    m->PSET(5, 5, 9);
    m->SCREEN(7);
    EXPECT_EQ(s().width, 320);
    EXPECT_EQ(s().height, 200);
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(m->graphics().colour, 15);
    EXPECT_EQ(m->text().colour, 15);
    EXPECT_EQ(m->graphics().point_x, 160);
    EXPECT_EQ(m->graphics().point_y, 100);
    m->SCREEN(12);
    EXPECT_EQ(s().width, 640);
    EXPECT_TRUE(lit().empty());
}

// --- absurd arguments: never a crash, a write out of the screen, or a hang ---

// Each absurd number stands for its nearest sane one: NaN for 0, a coordinate or radius for its
// value held within 2^24 of 0, a colour for its value held to 0..15, an angle that is no finite
// number for 0 (a negative one still adding its radius line), and an aspect that is no finite
// positive number for the mode's own. So each absurd figure draws exactly what that sane one
// does, on a screen made ready alike.
TEST(AbsurdArguments, DrawWhatTheirNearestSaneArgumentsDraw) {
    using Draw = std::function<void(screen::Machine&)>;
    const Draw nothing = [](screen::Machine&) {};
    // A grey screen with a white frame, so that colour 0 shows and a fill has a border.
    const Draw framed = [](screen::Machine& m) {
        m.LINE(0, 0, 639, 479, 7, LineShape::FilledBox);
        m.LINE(100, 100, 200, 200, 15, LineShape::Box);
    };
    struct Case {
        const char* name;
        Draw setup, absurd, sane;
    };
    const std::vector<Case> cases = {
        {"PSET at NaN, colour 99", nothing, [](auto& m) { m.PSET(NaN, NaN, 99); },
         [](auto& m) { m.PSET(0, 0, 15); }},
        {"PSET in colour -5", framed, [](auto& m) { m.PSET(3, 3, -5); },
         [](auto& m) { m.PSET(3, 3, 0); }},
        {"PSET far off", nothing, [](auto& m) { m.PSET(1e9f, 5, 3); }, nothing},
        {"PSET at -inf", nothing, [](auto& m) { m.PSET(-Inf, 5, 3); }, nothing},
        {"LINE from -inf to inf", nothing, [](auto& m) { m.LINE(-Inf, 10, Inf, 10, 3); },
         [](auto& m) { m.LINE(0, 10, 639, 10, 3); }},
        {"LINE along the diagonal of infinities", nothing,
         [](auto& m) { m.LINE(-Inf, -Inf, Inf, Inf, 3); },
         [](auto& m) { m.LINE(0, 0, 479, 479, 3); }},
        {"LINE from NaN", nothing, [](auto& m) { m.LINE(NaN, NaN, 5, 3, 3); },
         [](auto& m) { m.LINE(0, 0, 5, 3, 3); }},
        {"BF over everything", nothing,
         [](auto& m) { m.LINE(-1e9f, -Inf, 3e38f, Inf, 3, LineShape::FilledBox); },
         [](auto& m) { m.LINE(0, 0, 639, 479, 3, LineShape::FilledBox); }},
        {"B around everything", nothing,
         [](auto& m) { m.LINE(-Inf, -Inf, Inf, Inf, 3, LineShape::Box); }, nothing},
        {"CIRCLE at NaN", nothing, [](auto& m) { m.CIRCLE(NaN, NaN, 10, 4); },
         [](auto& m) { m.CIRCLE(0, 0, 10, 4); }},
        {"CIRCLE of radius inf", nothing, [](auto& m) { m.CIRCLE(320, 240, Inf, 4); }, nothing},
        {"CIRCLE of radius NaN", nothing, [](auto& m) { m.CIRCLE(320, 240, NaN, 4); }, nothing},
        {"CIRCLE of radius -5", nothing, [](auto& m) { m.CIRCLE(320, 240, -5, 4); }, nothing},
        {"arc from NaN to NaN", nothing,
         [](auto& m) { m.CIRCLE(320, 240, 30, 4, {.start = NaN, .end = NaN}); },
         [](auto& m) { m.CIRCLE(320, 240, 30, 4, {.start = 0, .end = 0}); }},
        {"arc from inf to -inf", nothing,
         [](auto& m) { m.CIRCLE(320, 240, 30, 4, {.start = Inf, .end = -Inf}); },
         [](auto& m) { m.CIRCLE(320, 240, 30, 4, {.start = 0, .end = -1e-30f}); }},
        {"aspect NaN", nothing, [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = NaN}); },
         [](auto& m) { m.CIRCLE(320, 240, 50, 4); }},
        {"aspect inf", nothing, [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = Inf}); },
         [](auto& m) { m.CIRCLE(320, 240, 50, 4); }},
        {"aspect 0", nothing, [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = 0}); },
         [](auto& m) { m.CIRCLE(320, 240, 50, 4); }},
        {"aspect -1", nothing, [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = -1}); },
         [](auto& m) { m.CIRCLE(320, 240, 50, 4); }},
        {"aspect 1e9, a ring squeezed to its height", nothing,
         [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = 1e9f}); },
         [](auto& m) { m.LINE(320, 190, 320, 290, 4); }},
        {"aspect 1e-9, a ring squeezed to its width", nothing,
         [](auto& m) { m.CIRCLE(320, 240, 50, 4, {.aspect = 1e-9f}); },
         [](auto& m) { m.LINE(270, 240, 370, 240, 4); }},
        {"PAINT from NaN", nothing, [](auto& m) { m.PAINT(NaN, NaN, 5, 5); },
         [](auto& m) { m.PAINT(0, 0, 5, 5); }},
        {"PAINT far off", framed, [](auto& m) { m.PAINT(1e9f, 0, 5, 5); }, nothing},
        {"PAINT in colours 99 and -3", framed, [](auto& m) { m.PAINT(150, 150, -3, 99); },
         [](auto& m) { m.PAINT(150, 150, 0, 15); }},
    };
    for (const Case& c : cases) {
        test_rig::Rig absurd, sane;
        c.setup(absurd.m());
        c.setup(sane.m());
        c.absurd(absurd.m());
        c.sane(sane.m());
        int differ = 0;
        for (int y = 0; y < sane.framebuffer().height; ++y)
            for (int x = 0; x < sane.framebuffer().width; ++x)
                differ += absurd.at(x, y) != sane.at(x, y);
        EXPECT_EQ(differ, 0) << c.name << ": pixels that differ";
    }
}

// Every absurd number with every other, in every statement: afterwards the screen holds only
// the sixteen colours, and the next sane figure draws as on a fresh machine.
TEST_F(Graphics, AbsurdArgumentsLeaveTheMachineSane) {
    const float big = 1e9f;
    for (float a : {big, -big, Inf, -Inf, NaN, 3e38f})
        for (float b : {0.0f, big, -big, NaN}) {
            m->PSET(a, b, 99);
            m->PSET(b, a, -5);
            for (LineShape shape : {LineShape::Line, LineShape::Box, LineShape::FilledBox}) {
                m->LINE(a, b, b, a, 3, shape);
                m->LINE(a, 10, 20, b, 3, shape);
            }
            m->CIRCLE(a, b, 10, 4);
            m->CIRCLE(320, 240, a, 4);
            m->CIRCLE(320, 240, 10, 4, {.start = a, .end = b, .aspect = a});
            m->CIRCLE(320, 240, 10, 4, {.start = -a, .end = -b, .aspect = b});
            m->PAINT(a, b, 5, 5);
        }
    for (float aspect : {0.0f, -1.0f, 1e-9f, 1e9f})
        m->CIRCLE(320, 240, 50, 4, {.start = -1, .end = -2, .aspect = aspect});
    m->CIRCLE(320, 240, -5, 4);
    EXPECT_FALSE(lit().empty()); // the figures that reach the screen drew
    for (int y = 0; y < s().height; ++y)
        for (int x = 0; x < s().width; ++x)
            ASSERT_LE(s().at(x, y), 15) << x << "," << y;

    m->CLS();
    m->LINE(0, 0, 4, 1, 2);
    m->CIRCLE(320, 240, 1, 6);
    EXPECT_EQ(of_colour(2), Pixels({{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(of_colour(6), Pixels({{319, 240}, {321, 240}, {320, 239}, {320, 241}}));
    EXPECT_EQ(lit().size(), 9u);
}

TEST_F(Graphics, HugeCirclesDrawOnlyTheirPartOnTheScreen) {
    m->CIRCLE(320, 240, 1e9f, 7); // all of it far outside
    EXPECT_TRUE(lit().empty());
    // The top of a circle of radius a million is flat across the screen.
    m->CIRCLE(320, 1000240, 1000000, 7);
    EXPECT_EQ(lit(), rectangle(0, 240, 639, 240));
}

} // namespace

namespace {

// One figure drawn on a framebuffer just shown: the rows it changed all lie within the rows
// the framebuffer notes as drawn on, which the window alone compares and scales again.
struct Figure {
    const char* name;
    std::function<void(screen::Machine&)> setup; // drawn before the screen is shown
    std::function<void(screen::Machine&)> draw;
};

void PrintTo(const Figure& figure, std::ostream* out) {
    *out << figure.name;
}

class DrawnRows : public testing::TestWithParam<Figure> {};

TEST_P(DrawnRows, HoldEveryRowTheFigureChanged) {
    test_rig::Rig rig;
    screen::Machine& m = rig.m();
    m.SCREEN(12);
    if (GetParam().setup) GetParam().setup(m);
    m.pause(0); // shown
    EXPECT_TRUE(rig.framebuffer().drawn.empty());
    const auto before = std::make_unique<screen::Framebuffer>(rig.framebuffer());
    GetParam().draw(m);
    const screen::Framebuffer& now = rig.framebuffer();
    int changed = 0;
    for (int y = 0; y < now.height; ++y) {
        if (std::equal(now.row(y), now.row(y) + now.width, before->row(y))) continue;
        ++changed;
        EXPECT_TRUE(y >= now.drawn.top && y <= now.drawn.bottom) << "row " << y;
    }
    EXPECT_GT(changed, 0);
}

const auto Circle = [](screen::Machine& m) { m.CIRCLE(320, 200, 50, 4); };

INSTANTIATE_TEST_SUITE_P(
    Figures, DrawnRows,
    testing::Values(
        Figure{"pixel", nullptr, [](screen::Machine& m) { m.PSET(5, 470, 2); }},
        Figure{"line", nullptr, [](screen::Machine& m) { m.LINE(-50, 400, 700, 30, 3); }},
        Figure{"box", nullptr,
               [](screen::Machine& m) { m.LINE(10, 10, 100, 300, 5, screen::LineShape::Box); }},
        Figure{
            "filled box", nullptr,
            [](screen::Machine& m) { m.LINE(10, 470, 100, 300, 5, screen::LineShape::FilledBox); }},
        Figure{"circle", nullptr, Circle},
        Figure{"ellipse", nullptr,
               [](screen::Machine& m) { m.CIRCLE(320, 240, 100, 6, {.aspect = 3}); }},
        Figure{"fill inside a circle shown before", Circle,
               [](screen::Machine& m) { m.PAINT(320, 200, 1, 4); }},
        Figure{"fill in the border colour", Circle,
               [](screen::Machine& m) { m.PAINT(320, 200, 4); }},
        Figure{"turtle drawing", nullptr,
               [](screen::Machine& m) { m.DRAW("BM100,100 C2 R50 D200 TA45 U80"); }},
        Figure{"picture", Circle,
               [](screen::Machine& m) {
                   std::vector<std::uint8_t> picture(screen::Machine::image_bytes(101, 101));
                   ASSERT_TRUE(m.GET(270, 150, 370, 250, picture));
                   m.PUT(100, 300, picture);
               }},
        Figure{"text", nullptr,
               [](screen::Machine& m) {
                   m.LOCATE(20, 5);
                   m.PRINT("LENKTYNES");
               }},
        Figure{"scrolling text", Circle,
               [](screen::Machine& m) {
                   m.LOCATE(30, 1);
                   m.PRINT("A");
                   m.PRINT("B");
               }},
        Figure{"clearing", Circle, [](screen::Machine& m) { m.CLS(); }}),
    [](const testing::TestParamInfo<Figure>& figure) {
        std::string name = figure.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
