/*
 * Runs the winner's celebration to its end on a rig with a scripted key, then judges what it
 * leaves behind: the screen, the number of empty polls before the key and the recorded sound. The
 * key's wait sets how many fireworks steps run, so one number per case fixes both the poll count
 * and the message colour to expect. The tests of the picture share one screen check, while the
 * sound test turns raw samples back into frequencies.
 */
#include "presentation_support.h"
#include "screen/text/cp775.h"
#include "tests/test_door.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace presentation_test;

constexpr std::string_view Winner = "JONAS";
constexpr int MessageTop = 224, MessageLeft = 272;
constexpr int MessageRight = MessageLeft + 8 * (8 + 5 + 1) - 1; // "LAIMĖJO " "JONAS" "!"

// Counts the key-taking polls and the empty ones before each.
struct PollRecorder final : screen::ReadObserver {
    void blocking_read_starts() override {}
    void key_taken(screen::Statement statement, Key, std::uint64_t empty_polls) override {
        // Keys taken by another statement are left out, so a list with one entry means that
        // polling took a single key.
        if (statement == screen::Statement::INKEY) polls_before_key.push_back(empty_polls);
    }
    void line_taken(const screen::Text&) override {}
    std::vector<std::uint64_t> polls_before_key;
};

// A celebration of player 2 whose key arrives at the given fireworks step.
struct Celebration {
    // The key comes after key_at_step - 1 empty polls: for step 16, fifteen polls find nothing and
    // the sixteenth takes it. The count is unsigned, so a step of 0 would wrap round to a huge
    // wait.
    explicit Celebration(std::uint64_t key_at_step)
        : rig({{Key::character('x'), key_at_step - 1}}) {
        rig.backend.keep_sound(true);
        rig.m().set_observer(&polls);
        game::BuildTitleCar(*rig.state, rig.m());
        rig.state->PlayerTable.PlayerName[2] = screen::Text(Winner);
        rig.state->CurrentPlayer = 2;
    }
    void run() { game::CelebrateWinner(*rig.state, rig.m()); }

    Rig rig;
    PollRecorder polls;
};

bool InMessage(int x, int y) {
    return y >= MessageTop && y < MessageTop + 16 && x >= MessageLeft && x <= MessageRight;
}

// The car, the ground, the message and the sky, each in its own place and nothing between.
void ExpectTheCelebrationScreen(const Rig& rig, Colour message) {
    // A failed ASSERT leaves this helper only; the test that called it runs on.
    const auto& car = rig.state->TitleCar;
    for (int y = 300; y <= 367; ++y)
        for (int x = 0; x < 640; ++x) {
            const Colour want = x >= 200 && x <= 430 ? PicturePixel(car, x - 200, y - 300) : 0;
            ASSERT_EQ(rig.at(x, y), want) << "car row " << y << ", x " << x;
        }
    for (int y = 368; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(rig.at(x, y), x <= 620 ? 2 : 0) << "ground " << x << "," << y;

    int message_pixels = 0, sky_pixels = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x) {
            const Colour c = rig.at(x, y);
            if (InMessage(x, y)) {
                ASSERT_TRUE(c == 0 || c == message) << "message " << x << "," << y;
                message_pixels += c == message;
            } else if (c != 0) {
                ASSERT_TRUE(y <= 194 && x <= 634) << "a burst at " << x << "," << y;
                ASSERT_LE(c, 14) << "a white burst at " << x << "," << y;
                ++sky_pixels;
            }
        }
    // The loop above would also accept a blank message and an empty sky, so these counts prove
    // that something was drawn.
    EXPECT_GT(message_pixels, 100);
    EXPECT_GT(sky_pixels, 0);
}

TEST(Celebration, AKeyTypedDuringTheDriveEndsItAtTheFirstPoll) {
    Celebration celebration(1000); // the script's key never comes
    // The key lies in the machine's own buffer before the run, so the first poll finds it and the
    // message is still in colour 1.
    screen::TestDoor::keys(celebration.rig.m()).push(Key::character('y'));
    celebration.run();
    EXPECT_EQ(celebration.polls.polls_before_key, std::vector<std::uint64_t>{0});
    ExpectTheCelebrationScreen(celebration.rig, 1);

    // Five bursts of radius 1: a plus sign each, at most.
    int sky = 0;
    for (int y = 0; y <= 194; ++y)
        for (int x = 0; x < 640; ++x)
            sky += celebration.rig.at(x, y) != 0;
    EXPECT_GT(sky, 0);
    EXPECT_LE(sky, 5 * 5);
}

// The colour goes from 1 to 15 and starts over, (steps - 1) % 15 + 1: step 15 gives 15, step 16
// gives 1, and step 40 gives 39 % 15 + 1 = 10.
struct ColourCase {
    std::uint64_t steps;
    Colour message;
    friend void PrintTo(const ColourCase& c, std::ostream* os) {
        *os << "step " << c.steps << ", colour " << int{c.message};
    }
};

class CelebrationColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CelebrationColours, TheMessageCyclesItsColourOverTheFireworks) {
    Celebration celebration(GetParam().steps);
    celebration.run();
    EXPECT_EQ(celebration.polls.polls_before_key, std::vector<std::uint64_t>{GetParam().steps - 1});
    ExpectTheCelebrationScreen(celebration.rig, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Steps, CelebrationColours,
                         ::testing::Values(ColourCase{2, 2}, ColourCase{15, 15}, ColourCase{16, 1},
                                           ColourCase{40, 10}),
                         [](const auto& test) {
                             return "Step" + std::to_string(test.param.steps);
                         });

// The stretches of sound between silences, each at the frequency of its zero crossings.
std::vector<double> NoteFrequencies(std::span<const std::int16_t> samples) {
    std::vector<double> notes;
    std::size_t i = 0;
    while (i < samples.size()) {
        while (i < samples.size() && samples[i] == 0)
            ++i;
        const std::size_t start = i;
        std::size_t quiet = 0, crossings = 0;
        for (; i < samples.size() && quiet < 200; ++i) {
            // A zero inside a wave does not end the note, as the next other sample resets the
            // count; 200 zeros in a row do.
            quiet = samples[i] == 0 ? quiet + 1 : 0;
            if (i > start && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
        }
        // The zeros at the end are taken off the length. A wave crosses zero twice a period, so
        // 660 crossings in 0.25 seconds give 660 / 2 / 0.25 = 1320 Hz.
        const double seconds = static_cast<double>(i - quiet - start) / screen::SampleRate;
        if (seconds > 0.1) notes.push_back(static_cast<double>(crossings) / 2 / seconds);
    }
    return notes;
}

TEST(Celebration, PlaysEFCAfterTheDrive) {
    Celebration celebration(1);
    celebration.run();
    const std::vector<double> notes = NoteFrequencies(celebration.rig.backend.sound_heard());
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NEAR(notes[0], 1319, 15);
    EXPECT_NEAR(notes[1], 1397, 15);
    EXPECT_NEAR(notes[2], 1047, 15);
}

} // namespace
