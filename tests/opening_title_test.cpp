#include "presentation_support.h"
#include "tests/picture.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace presentation_test;

using namespace screen::colour;

// Where each colour may stand in any frame of the title: the presenter line and its trail above
// y 162, the presents word and its trail from y 189 down, the title word and its trail between
// the baseline and two rows under the rule line, the rule line alone in white.
bool Allowed(int x, int y, Colour colour) {
    switch (colour) {
    case 0:
        return true;
    case Blue:
        return (x >= 30 && x <= 610 && y <= 162) || (x >= 100 && x <= 535 && y >= 189);
    case LightBlue:
        return y >= 295 && y <= 365 && x <= 617;
    case White:
        return y == 293;
    default:
        return false;
    }
}

int CountStrays(const screen::Framebuffer& framebuffer) {
    int strays = 0;
    for (int y = 0; y < framebuffer.height; ++y) {
        const Colour* row = framebuffer.row(y);
        for (int x = 0; x < framebuffer.width; ++x)
            if (row[x] != 0 && !Allowed(x, y, row[x])) ++strays;
    }
    return strays;
}

struct Title : ::testing::Test {
    void SetUp() override {
        game::BuildTitleCar(*rig.state, rig.m());
        rig.watch.on_present = [this](const screen::Framebuffer& framebuffer) {
            ++frames;
            strays += CountStrays(framebuffer);
        };
        game::PlayOpeningTitle(*rig.state, rig.m());
    }
    Rig rig;
    int frames = 0, strays = 0;
};

TEST_F(Title, NoFillEscapesInAnyFrameOfTheSlides) {
    EXPECT_GE(frames, 120 + 330 + 640);
    EXPECT_EQ(strays, 0);
}

TEST_F(Title, EndsOnTheFinalCompositionWithTheOffsetsCountedOn) {
    EXPECT_EQ(rig.state->PresenterOffset, 103);
    EXPECT_EQ(rig.state->PresentsOffset, 209);
    EXPECT_EQ(rig.state->TitleOffset, 2);

    // Exactly the three lines at 102, 209 and 1, with no trail left.
    Rig clean;
    game::DrawPresenterLine(102, clean.m());
    game::DrawPresentsWord(209, clean.m());
    game::DrawTitleWord(1, clean.m());
    EXPECT_TRUE(picture_test::SamePicture(rig.framebuffer(), clean.framebuffer()));
    EXPECT_EQ(CountStrays(rig.framebuffer()), 0);
}

struct Probe {
    int x, y;
    Colour colour;
};

TEST_F(Title, ThePresentsWordStandsAt209AsItsFiguresSay) {
    constexpr int w = 209;
    const Probe probes[] = {
        // P and R: a small counter at the bowl's centre, the bowl filled round it
        {121, w, 0},
        {121, w - 1, 0},
        {121, w + 1, 0},
        {126, w, Blue},
        {120, w + 10, Blue},
        {176, w, 0},
        {181, w, Blue},
        // the A's counter: a closed triangle, apex up, inside the solid letter
        {386, w + 12, 0},
        {386, w + 5, Blue},
        {370, w + 30, Blue},
        {386, w + 20, Blue},
        // the O: x radius 20, y radius 30, round a small ellipse that stays black
        {495, w + 10, Blue},
        {494, w + 10, 0},
        {535, w + 10, Blue},
        {536, w + 10, 0},
        {515, w - 20, Blue},
        {515, w - 21, 0},
        {515, w + 40, Blue},
        {515, w + 41, 0},
        {515, w + 10, 0},
        {505, w + 10, Blue},
        // I, S and T solid
        {220, w + 10, Blue},
        {260, w + 30, Blue},
        {320, w - 10, Blue},
        {450, w + 30, Blue},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(rig.at(p.x, p.y), p.colour) << p.x << "," << p.y - w << " from w";
    EXPECT_EQ(
        CountOutside(rig.framebuffer(), Blue,
                     [](int x, int y) { return y < 189 || (x >= 100 && x <= 535 && y <= w + 40); }),
        0);
}

TEST_F(Title, ThePresenterLineKeepsToItsBand) {
    constexpr int v = 102;
    int top = 480, bottom = 0, left = 640, right = 0;
    for (int y = 0; y < 189; ++y)
        for (int x = 0; x < 640; ++x)
            if (rig.at(x, y) == Blue) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    EXPECT_GE(top, v);
    EXPECT_EQ(bottom, v + 60); // the baseline
    EXPECT_GE(left, 30);
    EXPECT_LE(right, 610);

    // Solid strokes round counters that no fill may reach.
    const Probe probes[] = {
        {160, v + 20, Blue}, {165, v + 50, Blue}, {152, v + 55, 0}, // R: bowl, leg, counter
        {235, v + 30, Blue}, {235, v + 40, 0},                      // a
        {284, v + 40, Blue},                                        // t
        {330, v + 50, Blue}, {330, v + 30, 0},                      // u
        {402, v + 30, Blue}, {403, v + 52, Blue}, {405, v + 40, 0}, // k: arm, leg, between
        {385, v + 22, 0},                                           // k: beside the stem
        {445, v + 30, Blue}, {445, v + 40, 0},                      // a
        {490, v + 40, Blue}, {489, v + 16, 0},                      // i: under its dot
    };
    for (const Probe& p : probes)
        EXPECT_EQ(rig.at(p.x, p.y), p.colour) << p.x << "," << p.y - v << " from v";
}

// The title word's letters, each a separate shape (the dotted E's dot one more), labelled by
// 8-connected flooding so that letters that touch count as one.
std::vector<int> LabelLetters(const screen::Framebuffer& framebuffer, int& count) {
    std::vector<int> label(640 * 480, 0);
    std::vector<int> stack;
    count = 0;
    for (int start = 0; start < 640 * 480; ++start) {
        if (framebuffer.pixels[start] != LightBlue || label[start] != 0) continue;
        label[start] = ++count;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % 640 + dx, y = at / 640 + dy;
                    if (x < 0 || x >= 640 || y < 0 || y >= 480) continue;
                    const int next = y * 640 + x;
                    if (framebuffer.pixels[next] == LightBlue && label[next] == 0) {
                        label[next] = count;
                        stack.push_back(next);
                    }
                }
        }
    }
    return label;
}

TEST_F(Title, TheTitleWordStandsInItsCellsUnderTheRuleLine) {
    int left = 640, right = 0, top = 480, bottom = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (rig.at(x, y) == LightBlue) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    EXPECT_EQ(left, 11);
    EXPECT_EQ(right, 617);
    EXPECT_EQ(top, 295);
    EXPECT_EQ(bottom, 365);

    // Nine letters and a dot, none touching another; each begins at its cell's origin on the
    // baseline, filled from its foot.
    int shapes = 0;
    const std::vector<int> label = LabelLetters(rig.framebuffer(), shapes);
    EXPECT_EQ(shapes, 10);
    std::vector<int> seen;
    for (float cell : game::TitleCells) {
        const int x = static_cast<int>(cell) + 1;
        EXPECT_EQ(rig.at(x - 1, 365), 0) << "cell " << cell;
        EXPECT_EQ(rig.at(x, 365), LightBlue) << "cell " << cell;
        EXPECT_EQ(rig.at(x + 3, 363), LightBlue) << "cell " << cell;
        seen.push_back(label[365 * 640 + x]);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two letters touch";

    // The rule line: x 11..639 of row 293, with row 294 free.
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(rig.at(x, 293), x >= 11 ? White : 0) << x;
        EXPECT_EQ(rig.at(x, 294), 0) << x;
    }
    EXPECT_EQ(CountColour(rig.framebuffer(), White), 629);
}

} // namespace
