#include "screen/framebuffer.h"
#include "tools/title_icon.h"
#include "window/title_icon.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// At every size a desktop asks for, the icon is the whole car, as wide as the icon inside a
// dark outline and tall enough to be read as a car (not a pale sliver), in the car's own
// colours and nothing blended between them, on a clear margin.
TEST(TitleIcon, EverySizeIsTheWholeCarSharpAndOutlined) {
    const auto car = icon::TitleCarIcon();
    ASSERT_FALSE(car->empty);
    std::set<std::uint32_t> game_colours{0};
    for (const std::uint32_t rgb : screen::Palette)
        game_colours.insert(0xFF000000u | rgb);
    auto opaque = [](int colour) { return 0xFF000000u | screen::Palette[colour]; };

    // How much of the icon's width the car takes at least, and how tall it is for its width
    // (the title car itself is 3.4 times as long as it is tall), in percent.
    struct Case {
        int size, width, height;
    };
    for (const Case& test :
         {Case{16, 90, 60}, Case{22, 90, 50}, Case{24, 90, 50}, Case{32, 90, 50}, Case{48, 90, 50},
          Case{64, 90, 50}, Case{128, 85, 25}, Case{256, 85, 30}, Case{512, 85, 30}}) {
        const int size = test.size;
        SCOPED_TRACE(size);
        const auto pixels = icon::IconAt(*car, size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        const auto at = [&](int x, int y) {
            const bool inside = x >= 0 && y >= 0 && x < size && y < size;
            return inside ? pixels[static_cast<std::size_t>(y * size + x)] : 0u;
        };
        int left = size, right = -1, top = size, bottom = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t p = at(x, y);
                ASSERT_TRUE(game_colours.count(p)) << x << "," << y << ": " << std::hex << p;
                if (p == 0) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                // The silhouette's edge is the outline, all the way round.
                if (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1)) {
                    ASSERT_EQ(p, icon::Outline) << x << "," << y << ": the car's edge";
                }
            }
        ASSERT_GE(right, 0);
        const int width = right - left + 1, height = bottom - top + 1;
        EXPECT_GE(width * 100, size * test.width) << "the car leaves the icon's width unused";
        EXPECT_GE(height * 100, width * test.height) << width << "x" << height << ": too low";
        EXPECT_EQ(at(0, 0), 0u);
        EXPECT_EQ(at(size - 1, size - 1), 0u);
        const std::set<std::uint32_t> used(pixels.begin(), pixels.end());
        for (const int colour : {screen::colour::Yellow, screen::colour::Green})
            EXPECT_TRUE(used.count(opaque(colour))) << "the car lost colour " << colour;
        // The windows: black that is not the outline, inside the car.
        int glass = 0;
        for (int y = top + 1; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x)
                glass += at(x, y) == opaque(screen::colour::Black) && at(x, y - 1) &&
                         at(x, y + 1) && at(x - 1, y) && at(x + 1, y);
        EXPECT_GE(glass, 2) << "no windows";
    }
}

TEST(TitleIcon, SizesItCannotDrawGiveNothing) {
    const auto car = icon::TitleCarIcon();
    for (const int size : {-1, 0, 15, 4097})
        EXPECT_TRUE(icon::IconAt(*car, size).empty()) << size;
}

// The window's icon is compiled in from the build's drawing, not drawn again at run time: it
// must be that drawing, pixel for pixel.
TEST(TitleIcon, TheWindowShowsTheDesktopsIcon) {
    const auto drawn = icon::IconAt(*icon::TitleCarIcon(), window::TitleIconSize);
    const auto shown = window::TitleIcon();
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), drawn.begin()));
}

} // namespace
