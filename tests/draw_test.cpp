#include "screen/machine.h"
#include "tests/picture.h"
#include "tests/rig.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;

struct Rig : test_rig::Rig {
    explicit Rig(int mode = 12) { machine->SCREEN(mode); }
    Point point() const { return {machine->graphics().point_x, machine->graphics().point_y}; }
    int lit() const {
        const auto& s = machine->framebuffer();
        int n = 0;
        for (int i = 0; i < s.width * s.height; ++i)
            n += s.pixels[static_cast<std::size_t>(i)] != 0;
        return n;
    }
};

// One DRAW after a PSET of its start, and the outline it must trace.
struct Stroke {
    Point start;
    std::string script;
    std::vector<Point> vertices; // after the start, in drawing order
};

struct Figure {
    const char* name;
    int mode;
    int colour;
    std::vector<Stroke> strokes; // drawn one after another: scale and angle carry over
};

std::vector<Figure> Figures() {
    const int X = 50, Y = 120;  // a board cell
    const int o = 100, b = 365; // a title letter's cell origin
    const int w = 209;          // the presents word at rest
    return {
        {"car token",
         7,
         4,
         {{{X - 6, Y + 2},
           "L3 U2 R5 E2 R4 F2 R5 D2 L16",
           {{X - 9, Y + 2},
            {X - 9, Y},
            {X - 4, Y},
            {X - 2, Y - 2},
            {X + 2, Y - 2},
            {X + 4, Y},
            {X + 9, Y},
            {X + 9, Y + 2},
            {X - 7, Y + 2}}}}},
        {"title car body",
         12,
         14,
         {{{94, 132},
           "S50 L3 U2 R5 E2 R4 F2 R5 D2 L16",
           {{57, 132},
            {57, 107},
            {119, 107},
            {144, 82},
            {194, 82},
            {219, 107},
            {281, 107},
            {281, 132},
            {81, 132}}}}},
        {"title car windows, the second at the scale the first left",
         12,
         15,
         {{{127, 106}, "S25 R6 U3 L3 G3", {{164, 106}, {164, 88}, {146, 88}, {128, 106}}},
          {{172, 106}, "R6 H3 L3 D3", {{209, 106}, {191, 88}, {173, 88}, {173, 106}}}}},
        {"slanted T, its turned moves closing on the origin",
         12,
         9,
         {{{o, b},
           "TA0 R20 TA60 R54 TA0 R20 TA60 R27 TA0 L60 TA60 L27 TA0 R20 TA60 L54",
           {{o + 20, b},
            {o + 47, b - 47},
            {o + 67, b - 47},
            {o + 81, b - 70},
            {o + 21, b - 70},
            {o + 7, b - 47},
            {o + 27, b - 47},
            {o, b}}}}},
        // The A's legs meet under a 13-pixel top and its outline ends on its start. The
        // counter's first move is drawn at the angle the outline left (63): apex up, and the
        // last move ends on the base one pixel right of the start, which closes it.
        {"the A of the presents word and its counter",
         12,
         1,
         {{{350, w + 40},
           "R20 TA63 R17 TA0 R18 TA-63 R17 TA0 R20 TA-63 L67 TA0 L13 TA63 L67",
           {{370, w + 40},
            {378, w + 25},
            {396, w + 25},
            {403, w + 40},
            {423, w + 40},
            {393, w - 20},
            {380, w - 20},
            {350, w + 40}}},
          {{382, w + 15}, "R10 TA-63 R10 TA0 L8", {{387, w + 6}, {391, w + 15}, {383, w + 15}}}}},
    };
}

TEST(Draw, TracesTheFiguresOutlinesPixelForPixel) {
    for (const Figure& figure : Figures()) {
        SCOPED_TRACE(figure.name);
        Rig drawn(figure.mode), expected(figure.mode);
        for (const Stroke& stroke : figure.strokes) {
            drawn.machine->PSET(float(stroke.start.first), float(stroke.start.second),
                                figure.colour);
            drawn.machine->DRAW(stroke.script);
            EXPECT_EQ(drawn.point(), stroke.vertices.back());

            expected.machine->PSET(float(stroke.start.first), float(stroke.start.second),
                                   figure.colour);
            Point from = stroke.start;
            for (const Point& to : stroke.vertices) {
                expected.machine->LINE(float(from.first), float(from.second), float(to.first),
                                       float(to.second), figure.colour);
                from = to;
            }
        }
        EXPECT_TRUE(picture_test::SamePicture(drawn.framebuffer(), expected.framebuffer()));
    }
}

TEST(Draw, TurnUsesTheModesAspect) {
    struct Case {
        int mode;
        const char* script;
        Point end;
    } const cases[] = {
        {12, "TA90 R10", {100, 90}},   {7, "TA90 R10", {100, 92}}, // 10 · 213/256 = 8.3 up
        {7, "TA90 U10", {88, 100}},                                // 10 / (213/256) = 12.0 left
        {12, "TA-90 R10", {100, 110}}, {12, "TA180 E3", {97, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Rig rig(c.mode);
        rig.machine->PSET(100, 100, 15);
        rig.machine->DRAW(c.script);
        EXPECT_EQ(rig.point(), c.end);
    }
}

TEST(Draw, PenFractionsCarryUntilAPointIsUsed) {
    Rig rig;
    rig.machine->PSET(100, 100, 15);
    rig.machine->DRAW("TA60 R27"); // (13.5, -23.38) from the pixel's middle
    EXPECT_EQ(rig.point(), Point(114, 77));
    EXPECT_EQ(rig.machine->graphics().pen_fraction_x, 0);
    EXPECT_EQ(rig.machine->graphics().pen_fraction_y, 30);

    // Carried on, the fractions shift the next move: 114.0 + 13.5 lands on 127, not 128.
    rig.machine->DRAW("R27");
    EXPECT_EQ(rig.point(), Point(127, 53));

    // Each way of naming a point puts the pen back in the middle of its pixel.
    struct Reset {
        const char* name;
        void (*use)(screen::Machine&);
    } const resets[] = {
        {"PSET", [](screen::Machine& m) { m.PSET(100, 100, 15); }},
        {"LINE", [](screen::Machine& m) { m.LINE(0, 0, 100, 100, 15); }},
        {"M", [](screen::Machine& m) { m.DRAW("M100,100"); }},
        {"relative M", [](screen::Machine& m) { m.DRAW("BM100,100 BM+0,+0"); }},
    };
    for (const Reset& reset : resets) {
        SCOPED_TRACE(reset.name);
        rig.machine->DRAW("R27");
        reset.use(*rig.machine);
        EXPECT_EQ(rig.machine->graphics().pen_fraction_x, 128);
        EXPECT_EQ(rig.machine->graphics().pen_fraction_y, 128);
        rig.machine->DRAW("R27");
        EXPECT_EQ(rig.point(), Point(114, 77));
    }
}

// At the angles whose sine or cosine is one half, a level move of an odd count in SCREEN 7 turns
// to exactly half a 1/256 (3 · 1/2 · 213/256 pixel is 319.5/256), which goes to the even side.
TEST(Draw, TurnedMovesOnAHalfStepRoundToEven) {
    struct Case {
        const char* script;
        int fraction_y; // 128 - 320 or 128 + 320, in 1/256 of a pixel
    } const cases[] = {{"TA30 R3", 64}, {"TA150 L3", 192}, {"TA-30 L3", 64}, {"TA-150 R3", 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Rig rig(7);
        rig.machine->PSET(100, 100, 15);
        rig.machine->DRAW(c.script);
        EXPECT_EQ(rig.machine->graphics().pen_fraction_y, c.fraction_y);
    }
}

TEST(Draw, ScaleAndAnglePersistUntilClsOrAScreenSwitch) {
    Rig rig;
    rig.machine->DRAW("S8 TA90");
    rig.machine->PSET(100, 100, 15);
    rig.machine->DRAW("R1"); // two pixels, turned upward
    EXPECT_EQ(rig.point(), Point(100, 98));

    rig.machine->SCREEN(12); // the mode in force: nothing changes
    rig.machine->PSET(100, 100, 15);
    rig.machine->DRAW("R1");
    EXPECT_EQ(rig.point(), Point(100, 98));

    rig.machine->CLS();
    rig.machine->PSET(100, 100, 15);
    rig.machine->DRAW("R1");
    EXPECT_EQ(rig.point(), Point(101, 100));

    rig.machine->DRAW("S8 TA90");
    rig.machine->SCREEN(7);
    EXPECT_EQ(rig.machine->graphics().scale, 0);
    EXPECT_EQ(rig.machine->graphics().angle, 0);
}

TEST(Draw, BlindMovesColourAndM) {
    Rig rig;
    rig.machine->PSET(10, 10, 15);
    rig.machine->DRAW("BR5 C4 R5");
    for (int x = 11; x <= 14; ++x)
        EXPECT_EQ(rig.machine->framebuffer().at(x, 10), 0) << x;
    for (int x = 15; x <= 20; ++x)
        EXPECT_EQ(rig.machine->framebuffer().at(x, 10), 4) << x;
    EXPECT_EQ(rig.machine->graphics().colour, 4);
    rig.machine->DRAW("C99");
    EXPECT_EQ(rig.machine->graphics().colour, 15);
    rig.machine->DRAW("C-3");
    EXPECT_EQ(rig.machine->graphics().colour, 0);

    // M is never turned; a relative M is scaled like a count, an absolute one is not.
    rig.machine->DRAW("C2 S8 TA90 M50,60");
    EXPECT_EQ(rig.point(), Point(50, 60));
    EXPECT_EQ(rig.machine->framebuffer().at(35, 35), 2); // on the line from (20,10)
    rig.machine->DRAW("M+3,-1");
    EXPECT_EQ(rig.point(), Point(56, 58));
    EXPECT_EQ(rig.machine->framebuffer().at(56, 58), 2);
    rig.machine->DRAW("BM-10,+0");
    EXPECT_EQ(rig.point(), Point(36, 58));
    EXPECT_EQ(rig.machine->framebuffer().at(46, 58), 0);
}

TEST(Draw, BadScriptsAreSkippedNeverOverrunOrHang) {
    constexpr int Far = 1 << 23;
    struct Case {
        const char* script;
        Point end;
        int lit; // with the start pixel (100,100)
    } const cases[] = {
        {"", {100, 100}, 1},
        {"X;!?Z*", {100, 100}, 1},
        {"r5", {105, 100}, 6},
        {"R", {101, 100}, 2},
        {"R+", {100, 100}, 1},
        {"U-5", {100, 105}, 6},
        {"C S TA T", {100, 100}, 1},
        {"S300 R4", {104, 100}, 5},
        {"TA400 R4", {104, 100}, 5},
        {"TA-360 R4", {104, 100}, 5},
        {"M10 R1", {101, 100}, 2},
        {"M10,R1", {101, 100}, 2},
        {"M,5", {100, 100}, 1},
        {"BBB R5", {105, 100}, 1},
        {"R99999999999999999999", {100 + Far, 100}, 540},
        {"L99999999999 U99999999999", {100 - Far, 100 - Far}, 101},
        {"S255 D99999999999 BM5,5 S255 H99999999999", {5 - Far, 5 - Far}, 386},
        {"M99999999999,-99999999999", {1 << 24, -(1 << 24)}, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Rig rig;
        rig.machine->PSET(100, 100, 15);
        rig.machine->DRAW(c.script);
        EXPECT_EQ(rig.point(), c.end);
        EXPECT_EQ(rig.lit(), c.lit);
    }
    Rig turned; // a long turned move stays on its line and ends
    turned.machine->PSET(100, 100, 15);
    turned.machine->DRAW("TA45 R99999999999");
    EXPECT_EQ(turned.machine->framebuffer().at(50, 150), 0);
    EXPECT_EQ(turned.machine->framebuffer().at(150, 50), 15);
    EXPECT_EQ(turned.lit(), 101);
}

} // namespace
