#include "presentation_support.h"

#include <gtest/gtest.h>

namespace {

using namespace presentation_test;

constexpr int Left = 55, Top = 80, Width = 231, Height = 68;

struct Probe {
    int x, y;
    Colour colour;
};

// Screen coordinates of the picture as it stood when it was captured.
const Probe CarProbes[] = {
    // the body's outline vertices, in drawing order; (94,132) and (81,132) lie on the bottom edge
    {94, 132, 14},
    {57, 132, 14},
    {57, 107, 14},
    {119, 107, 14},
    {144, 82, 14},
    {194, 82, 14},
    {219, 107, 14},
    {281, 107, 14},
    {281, 132, 14},
    {81, 132, 14},
    // just outside the body: above the hull, beside the cabin, over the roof
    {118, 106, 0},
    {143, 82, 0},
    {195, 82, 0},
    {220, 106, 0},
    {144, 81, 0},
    // the windows' frames stay white, their glass black
    {127, 106, 15},
    {164, 106, 15},
    {164, 88, 15},
    {146, 88, 15},
    {128, 106, 15},
    {172, 106, 15},
    {209, 106, 15},
    {191, 88, 15},
    {173, 88, 15},
    {173, 106, 15},
    {132, 103, 0},
    {160, 100, 0},
    {187, 102, 0},
    {180, 95, 0},
    // the wheels: green discs over the body, standing on the last row, black hubs
    {120, 147, 2},
    {220, 147, 2},
    {120, 117, 2},
    {220, 117, 2},
    {106, 132, 2},
    {234, 132, 2},
    {120, 132, 2},
    {121, 132, 0},
    {119, 132, 0},
    {120, 131, 0},
    {220, 133, 0},
    // the body between the wheels
    {170, 130, 14},
    {280, 128, 14},
    {60, 110, 14},
};

TEST(TitleCar, IsDrawnCapturedAndClearedAway) {
    Rig rig;
    game::BuildTitleCar(*rig.state, rig.m());
    const auto& car = rig.state->TitleCar;

    // The buffer's header, and nothing stored past the picture.
    EXPECT_EQ(car[0] | car[1] << 8, Width);
    EXPECT_EQ(car[2] | car[3] << 8, Height);
    const std::size_t bytes = screen::Machine::image_bytes(Width, Height);
    EXPECT_EQ(bytes, 7892u);
    for (std::size_t i = bytes; i < car.size(); ++i)
        ASSERT_EQ(car[i], 0) << "byte " << i;

    for (const Probe& p : CarProbes)
        EXPECT_EQ(PicturePixel(car, p.x - Left, p.y - Top), p.colour) << p.x << "," << p.y;

    // The margins the drive relies on: columns 55, 56 and 282..285, rows 80 and 81.
    for (int y = 0; y < Height; ++y)
        for (int x : {0, 1, 227, 228, 229, 230})
            ASSERT_EQ(PicturePixel(car, x, y), 0) << "column " << x + Left << ", row " << y + Top;
    for (int y : {0, 1})
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(PicturePixel(car, x, y), 0) << "row " << y + Top;

    // Nothing of the car stays on the screen.
    EXPECT_EQ(rig.framebuffer().mode, 12);
    EXPECT_EQ(CountColour(rig.framebuffer(), 0), 640 * 480);
}

} // namespace
