// The painter's fast paths held to their plain references on random inputs: the row scans of
// the span fill, and each way PUT decodes a picture.
#include "screen/painter/painter.h"
#include "screen/painter/planar.h"
#include "screen/painter/scans.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using screen::Colour;

// Both tests draw their inputs from one of these, built on a fixed seed, so a failing trial number
// names the same input when the test runs again.
struct Random {
    std::mt19937 engine;
    std::uint32_t next() { return static_cast<std::uint32_t>(engine()); }
    // Gives 0 to n - 1. The count n must be positive: 0 would divide by zero.
    int below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
};

TEST(FastPaths, RowScansFindWhatThePlainScansFind) {
    Random random{std::mt19937(7)};
    std::array<Colour, screen::MaxWidth> row{};
    std::array<std::uint64_t, screen::MaxWidth / 64> bits{};
    for (int trial = 0; trial < 400; ++trial) {
        // Few colours, and long runs of one, so that both matches and misses come up in every
        // position within a word.
        const int colours = 1 + random.below(3), run = 1 + random.below(20);
        // Position 0 always takes a fresh colour, since 0 % run is 0, so the copy from the left
        // has a neighbour to read. With run = 5, positions 0, 5, 10 and so on draw anew and the
        // others do so one time in four.
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = x % static_cast<std::size_t>(run) == 0 || random.below(4) == 0
                         ? static_cast<Colour>(random.below(colours))
                         : row[x > 0 ? x - 1 : 0];
        // Words all clear or all set make the bit scans pass over whole words without a match; the
        // random ones put matches at mixed places inside a word.
        for (auto& word : bits) {
            const int kind = random.below(3);
            word = kind == 0   ? 0
                   : kind == 1 ? ~std::uint64_t{0}
                               : std::uint64_t{random.next()} << 32 ^ random.next();
        }
        for (int probe = 0; probe < 40; ++probe) {
            // Both bounds may equal MaxWidth, one past the last pixel, and to may lie at or before
            // from, so empty and reversed ranges are compared too.
            const int from = random.below(screen::MaxWidth + 1),
                      to = random.below(screen::MaxWidth + 1);
            // When colours is 1 the whole row is 0 and so is this, which leaves NextDifferent
            // nothing to find.
            const auto colour = static_cast<Colour>(random.below(colours));
            const bool value = random.below(2) == 1;
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << " from " << from << " to " << to);
            namespace fast = screen::scans;
            namespace plain = screen::scans::plain;
            ASSERT_EQ(fast::NextEqual(row.data(), from, to, colour),
                      plain::NextEqual(row.data(), from, to, colour));
            ASSERT_EQ(fast::NextDifferent(row.data(), from, to, colour),
                      plain::NextDifferent(row.data(), from, to, colour));
            ASSERT_EQ(fast::PrevEqual(row.data(), from, colour),
                      plain::PrevEqual(row.data(), from, colour));
            ASSERT_EQ(fast::NextBit(bits.data(), from, to, value),
                      plain::NextBit(bits.data(), from, to, value));
            ASSERT_EQ(fast::PrevSetBit(bits.data(), from), plain::PrevSetBit(bits.data(), from));
        }
    }
}

TEST(FastPaths, EveryWayOfPuttingAPictureGivesThePlainWaysPixels) {
    Random random{std::mt19937(11)};
    auto plain = std::make_unique<screen::Framebuffer>();
    auto other = std::make_unique<screen::Framebuffer>();
    // Plain is the reference and so not in the list. Without AVX2 only Tables is compared.
    std::vector<screen::PutWay> ways = {screen::PutWay::Tables};
    if (screen::HasAvx2()) ways.push_back(screen::PutWay::Avx2);
    for (int trial = 0; trial < 300; ++trial) {
        const bool small = random.below(2) == 0;
        plain->mode = small ? 7 : 12;
        plain->width = small ? 320 : 640;
        plain->height = small ? 200 : 480;
        const int width = random.below(4) == 0 ? plain->width : 1 + random.below(300);
        const int height = 1 + random.below(40);
        std::vector<std::uint8_t> picture(screen::Painter::picture_bytes(width, height));
        // The width goes low byte first: 640 is stored as 0x80, 0x02. The height, at most 40, fits
        // in byte 2, and byte 3 keeps the vector's zero.
        picture[0] = static_cast<std::uint8_t>(width & 0xFF);
        picture[1] = static_cast<std::uint8_t>(width >> 8);
        picture[2] = static_cast<std::uint8_t>(height);
        for (std::size_t i = 4; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>(random.next());
        // On the screen, or over any of its edges, or off it.
        const screen::Point at{random.below(plain->width + 2 * width + 2) - width - 1,
                               random.below(plain->height + 2 * height + 2) - height - 1};
        for (auto& pixel : plain->pixels)
            pixel = static_cast<Colour>(random.below(16));
        // Copied before the plain way draws into *plain, so that each other way starts from the
        // same pixels, mode and size.
        const screen::Framebuffer background = *plain;
        const bool put = screen::PutPicture(*plain, at, picture, screen::PutWay::Plain);
        for (const screen::PutWay way : ways) {
            *other = background;
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << ": " << width << "x" << height << " at " << at.x
                         << "," << at.y << ", way " << static_cast<int>(way));
            ASSERT_EQ(screen::PutPicture(*other, at, picture, way), put);
            // Compares the whole pixel store, not just the picture's rectangle, so a stray write
            // elsewhere fails as well.
            ASSERT_TRUE(other->pixels == plain->pixels);
        }
    }
}

} // namespace
