/*
 * Checks how the machine copies rectangles of the screen into byte buffers with GET and draws them
 * back with PUT. A picture is a four-byte header, width then height with the low byte first,
 * followed by four bit planes for each row. The tests draw known pixels, run the call and compare
 * buffer bytes or screen pixels with values worked out separately. They also cover clipping at the
 * edges, refusal of bad rectangles and short buffers, and the current point and colour, which both
 * calls must leave alone.
 */
#include "game/game_state.h"
#include "screen/machine.h"
#include "tests/rig.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Mode 12 gives a 640x480 screen and mode 7 a 320x200 one. Tests that don't clear or fill the
// screen rely on a new rig starting with every pixel 0.
struct Rig : test_rig::Rig {
    explicit Rig(int mode = 12) { machine->SCREEN(mode); }
};

// Every colour in every place of a byte, and no pattern that repeats every 8 or 16 columns.
int Pattern(int x, int y) {
    // For example, (2, 3) gives 14 + 9 + 6 = 29, so colour 13. Callers first check that the point
    // lies inside the picture, because % of a negative sum would give a negative colour.
    return (x * 7 + y * 3 + x * y) % 16;
}

// Colours depend on the offset from the top left corner, not on the screen position, so a copy put
// elsewhere can be checked with the same Pattern call.
void DrawPattern(screen::Machine& m, int left, int top, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.PSET(float(left + x), float(top + y), Pattern(x, y));
}

TEST(Get, StoresTheHeaderAndTheFourPlanesOfEachRow) {
    Rig rig;
    for (int i = 0; i < 10; ++i)
        rig.machine->PSET(float(3 + i), 4, i); // row 0: colours 0..9
    rig.machine->PSET(3, 5, 15);               // row 1: 15 first, 8 last
    rig.machine->PSET(12, 5, 8);
    rig.machine->PSET(200, 100, 3); // where the current point and colour were
    Bytes buffer(screen::Machine::image_bytes(10, 2) + 3, 0xEE);

    ASSERT_TRUE(rig.machine->GET(12, 5, 3, 4, buffer)); // corners in either order
    // Ten columns take two bytes per plane. In row 0 the lowest bits of colours 0 to 9 run
    // 0101010101, which gives 0x55, 0x40; only 8 and 9 have the highest bit, which gives 0x00,
    // 0xC0.
    const Bytes expected = {
        10,   0,    2,    0,    // width, height
        0x55, 0x40, 0x33, 0x00, // row 0, planes 0 and 1: the leftmost pixel in the high bit
        0x0F, 0x00, 0x00, 0xC0, // planes 2 and 3; the unused low bits stay 0
        0x80, 0x00, 0x80, 0x00, // row 1
        0x80, 0x00, 0x80, 0x40, 0xEE, 0xEE, 0xEE, // past the picture nothing is written
    };
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(rig.machine->graphics().point_x, 200);
    EXPECT_EQ(rig.machine->graphics().point_y, 100);
    EXPECT_EQ(rig.machine->graphics().colour, 3);
}

TEST(Get, TheTitleCarFitsTheGamesBuffer) {
    Rig rig;
    game::TitleCarImage car{};
    // 231 columns need 29 bytes per plane, so 4 + 29 * 4 * 68 = 7892. Both corners belong to the
    // rectangle: 285 - 55 + 1 = 231 and 147 - 80 + 1 = 68.
    EXPECT_EQ(screen::Machine::image_bytes(231, 68), 7892u);
    ASSERT_TRUE(rig.machine->GET(285, 147, 55, 80, car));
    EXPECT_EQ(car[0] | car[1] << 8, 231);
    EXPECT_EQ(car[2] | car[3] << 8, 68);
}

TEST(Get, RefusesARectangleOffTheScreenOrATooSmallBuffer) {
    struct Case {
        int mode;
        float x1, y1, x2, y2;
        int spare; // bytes beyond the picture's own (negative: too few)
    } const cases[] = {
        {12, 0, 0, 640, 10, 0},  {12, -1, 0, 10, 10, 0}, {12, 0, 479, 10, 480, 0},
        {7, 0, 0, 320, 10, 0},   {7, 0, 0, 10, 200, 0},  {12, 0, 0, 9, 9, -1},
        {12, 1e30f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        Rig rig(c.mode);
        // The size is made an int first so that a negative spare is plain signed arithmetic: 84 -
        // 1 = 83 bytes in the 10x10 case.
        Bytes buffer(std::size_t(int(screen::Machine::image_bytes(10, 10)) + c.spare), 0xEE);
        EXPECT_FALSE(rig.machine->GET(c.x1, c.y1, c.x2, c.y2, buffer));
        // A refused GET must not write even the header.
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0xEE; }));
    }
}

TEST(Put, PutsBackWhatGetTookReplacingTheScreenUnderIt) {
    for (const int mode : {12, 7}) {
        SCOPED_TRACE(mode);
        Rig rig(mode);
        DrawPattern(*rig.machine, 55, 80, 231, 68);
        Bytes car(screen::Machine::image_bytes(231, 68));
        ASSERT_TRUE(rig.machine->GET(55, 80, 285, 147, car));
        rig.machine->CLS();
        // The background is not 0, so the picture's own colour 0 pixels have to overwrite it; a
        // PUT that skipped or merged them would fail.
        rig.machine->LINE(0, 0, float(rig.machine->framebuffer().width - 1),
                          float(rig.machine->framebuffer().height - 1), 12,
                          screen::LineShape::FilledBox);
        // Drawn after the box, so this is the current point and colour that PUT must keep. It lies
        // outside the picture, hence the 4 in the expected colours below.
        rig.machine->PSET(7, 9, 4);

        rig.machine->PUT(37, 101, car); // off the 8-pixel grid
        for (int y = 0; y < rig.machine->framebuffer().height; ++y)
            for (int x = 0; x < rig.machine->framebuffer().width; ++x) {
                const bool inside = x >= 37 && x < 37 + 231 && y >= 101 && y < 101 + 68;
                const int expected = inside ? Pattern(x - 37, y - 101) : x == 7 && y == 9 ? 4 : 12;
                ASSERT_EQ(rig.at(x, y), expected) << x << "," << y;
            }
        EXPECT_EQ(rig.machine->graphics().point_x, 7);
        EXPECT_EQ(rig.machine->graphics().colour, 4);
    }
}

// Some places leave a single strip visible: at x = -20 only the last of 21 columns, at x = 319
// only the first, at y = -8 only the last of 9 rows. Others, such as x = -21 or y = 200, leave
// nothing to draw.
TEST(Put, ClipsAtEveryEdgeAndWritesNothingOffTheScreen) {
    constexpr int W = 21, H = 9;
    struct Case {
        float x, y;
    } const cases[] = {
        {-5, -3},  {310, 195}, {-20, 100}, {319, 0},     {100, -8},        {-21, 0},
        {320, 50}, {0, 200},   {-1e6f, 5}, {1e9f, 1e9f}, {-1e30f, -1e30f},
    };
    Rig source;
    DrawPattern(*source.machine, 0, 0, W, H);
    Bytes picture(screen::Machine::image_bytes(W, H));
    ASSERT_TRUE(source.machine->GET(0, 0, W - 1, H - 1, picture));

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Rig rig(7); // 320x200: a stray write would land in the unused rest of the pixel array
        rig.machine->PUT(c.x, c.y, picture);
        const int px = screen::ToPixel(c.x), py = screen::ToPixel(c.y);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x - px >= 0 && x - px < W && y - py >= 0 && y - py < H;
                ASSERT_EQ(rig.at(x, y), inside ? Pattern(x - px, y - py) : 0) << x << "," << y;
            }
        const auto& pixels = rig.machine->framebuffer().pixels;
        EXPECT_TRUE(
            std::all_of(pixels.begin() + 320 * 200, pixels.end(), [](auto p) { return p == 0; }));
    }
}

// Pictures of every width class (under a group of eight, whole groups, past 256 pixels), their
// plane bytes random, the bits past the right edge included, in buffers of exactly their size,
// put whole and cut: every pixel is its four plane bits, and nothing beside the picture changes.
TEST(Put, EveryPixelIsItsFourPlaneBits) {
    std::uint32_t seed = 99;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short cycles.
        // The fixed seed gives the same pictures on each run.
        return static_cast<std::uint8_t>(seed >> 24);
    };
    struct Place {
        int x, y;
    };
    for (const int width : {1, 7, 8, 9, 31, 32, 33, 231, 255, 256, 257, 300, 640}) {
        const int height = 5;
        const std::size_t plane = static_cast<std::size_t>(width + 7) / 8;
        Bytes picture(screen::Machine::image_bytes(width, height));
        picture[0] = static_cast<std::uint8_t>(width & 0xFF);
        picture[1] = static_cast<std::uint8_t>(width >> 8);
        // The height's high byte stays 0 from the vector's construction, and the random fill
        // starts after the header.
        picture[2] = height;
        for (std::size_t i = 4; i < picture.size(); ++i)
            picture[i] = next();
        const auto colour = [&](int x, int y) {
            int c = 0;
            for (int p = 0; p < 4; ++p) {
                // Planes follow one another within a row. At width 9 a plane takes 2 bytes, so x =
                // 8, y = 1, plane 2 is byte 4 + (4 + 2) * 2 + 1 = 17, highest bit.
                const std::uint8_t byte = picture[4 + (y * 4 + p) * plane + x / 8];
                c |= ((byte >> (7 - x % 8)) & 1) << p;
            }
            return c;
        };
        // The third place touches the right and bottom edges exactly, as 475 + 5 = 480. At x = -5
        // five columns are cut off, which hides the width 1 picture entirely; at x = 600 widths
        // above 40 are cut.
        for (const Place at :
             {Place{0, 0}, Place{3, 7}, Place{640 - width, 475}, Place{-5, 2}, Place{600, 100}}) {
            SCOPED_TRACE(testing::Message() << width << " at " << at.x << "," << at.y);
            Rig rig;
            rig.machine->LINE(0, 0, 639, 479, 12, screen::LineShape::FilledBox);
            rig.machine->PUT(float(at.x), float(at.y), picture);
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const int px = x - at.x, py = y - at.y;
                    const bool inside = px >= 0 && px < width && py >= 0 && py < height;
                    ASSERT_EQ(rig.at(x, y), inside ? colour(px, py) : 12) << x << "," << y;
                }
        }
    }
}

TEST(Put, RefusesABufferShorterThanItsHeaderClaims) {
    Rig source;
    DrawPattern(*source.machine, 0, 0, 16, 4);
    Bytes picture(screen::Machine::image_bytes(16, 4));
    ASSERT_TRUE(source.machine->GET(0, 0, 15, 3, picture));

    Bytes truncated(picture.begin(), picture.end() - 1);
    Bytes wider = picture;
    // Width 17 needs 3 bytes per plane, so the header now claims 4 + 3 * 4 * 4 = 52 bytes while
    // the buffer holds 36.
    wider[0] = 17; // one more column needs another byte a plane a row
    Bytes empty_width = picture;
    empty_width[0] = 0;
    // The last two are shorter than the header itself, so the size has to be checked before the
    // width and height are read.
    const Bytes cases[] = {truncated, wider, empty_width, Bytes{16, 0, 4}, Bytes{}};
    for (const Bytes& buffer : cases) {
        SCOPED_TRACE(buffer.size());
        Rig rig;
        rig.machine->PUT(0, 0, buffer);
        const auto& pixels = rig.machine->framebuffer().pixels;
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto p) { return p == 0; }));
    }
}

} // namespace
