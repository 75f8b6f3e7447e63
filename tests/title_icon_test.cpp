#include "window/title_icon.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// The desktop's icons are the window's icon resized by picking pixels: twice its size doubles
// every pixel, and every smaller size holds only colours of the car itself (no blended edges),
// with the car in the middle and the margin around it clear.
TEST(TitleIcon, EverySizeIsTheCarSharp) {
    const auto icon = window::TitleCarIcon();
    ASSERT_FALSE(icon->empty);
    constexpr int Size = window::Icon::Size;
    const std::set<std::uint32_t> colours(icon->argb.begin(), icon->argb.end());

    const auto same = window::ScaledIcon(*icon, Size);
    EXPECT_TRUE(std::equal(same.begin(), same.end(), icon->argb.begin(), icon->argb.end()));

    const auto doubled = window::ScaledIcon(*icon, 2 * Size);
    ASSERT_EQ(doubled.size(), std::size_t{4 * Size * Size});
    for (int y = 0; y < 2 * Size; ++y)
        for (int x = 0; x < 2 * Size; ++x)
            ASSERT_EQ(doubled[static_cast<std::size_t>(y * 2 * Size + x)],
                      icon->argb[static_cast<std::size_t>(y / 2 * Size + x / 2)])
                << x << "," << y;

    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        const auto pixels = window::ScaledIcon(*icon, size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        std::set<std::uint32_t> used(pixels.begin(), pixels.end());
        for (const std::uint32_t p : used)
            EXPECT_TRUE(colours.count(p)) << size << ": a colour not in the car " << std::hex << p;
        EXPECT_GE(used.size(), 3u) << size << ": the car lost its colours";
        const auto at = [&](int x, int y) {
            return pixels[static_cast<std::size_t>(y * size + x)];
        };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << size;
        EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u) << size;
        EXPECT_EQ(at(size / 2, size / 2) >> 24, 0xFFu) << size << ": no car in the middle";
    }
    EXPECT_TRUE(window::ScaledIcon(*icon, 0).empty());
}

} // namespace
