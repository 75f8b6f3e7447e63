/*
 * Checks the PLAY music language twice over: as the tones the parser reads from a text, and as the
 * samples the speaker gets. The parser tests go through Parse, whose settings argument carries
 * octave, tempo, length and style from one text to the next. The Play tests run texts on a machine
 * over a headless backend, whose record of samples grows with each PLAY. They cut that record into
 * notes by sample count, then measure the pieces with Frequency and Peak.
 */
#include "screen/machine.h"
#include "screen/sound/music.h"
#include "tests/rig.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using screen::MusicParser;
using screen::MusicSettings;
using screen::SampleRate;
using screen::SoundAmplitude;
using screen::Tone;

// Drains the parser until it has no more tones. The caller's settings are changed in place, so a
// second call with the same object goes on from where the first text ended.
std::vector<Tone> Parse(std::string_view music, MusicSettings& settings) {
    std::vector<Tone> tones;
    MusicParser parser(music, settings);
    for (Tone tone; parser.next(tone);)
        tones.push_back(tone);
    return tones;
}

struct ToneCase {
    const char* music;
    // Semitones counted from 1 at the C of octave 0, so octave 4's C is 4 * 12 + 1 = 49; 0 is a
    // pause.
    int note;
    // The whole time the note takes, its silent end included: 240 / (tempo * length), so 240 /
    // (120 * 4) = 0.5 at the defaults. Each dot adds half of what was added before: two dots give
    // 0.5 + 0.25 + 0.125 = 0.875.
    double seconds;
    // The share of those seconds that is heard: 0.875 by default, 1 after ML, 0.75 after MS, 0 for
    // a pause.
    double sounding;
};

// Each text, played from the defaults, gives exactly this one tone.
const ToneCase ToneCases[] = {
    // names, sharps and flats; octave 4 begins at N 49
    {"C", 49, 0.5, 0.875},
    {"e", 53, 0.5, 0.875},
    {"C#", 50, 0.5, 0.875},
    {"C+", 50, 0.5, 0.875},
    {"D-", 50, 0.5, 0.875},
    {"B#", 61, 0.5, 0.875},
    {"C-", 48, 0.5, 0.875},
    // lengths and dots
    {"C8", 49, 0.25, 0.875},
    {"C16", 49, 0.125, 0.875},
    {"C.", 49, 0.75, 0.875},
    {"C4..", 49, 0.875, 0.875},
    {"C2.", 49, 1.5, 0.875},
    {"C#8.", 50, 0.375, 0.875},
    // octaves
    {"O0C", 1, 0.5, 0.875},
    {"O6B", 84, 0.5, 0.875},
    {"O2A", 34, 0.5, 0.875},
    {">C", 61, 0.5, 0.875},
    {"<C", 37, 0.5, 0.875},
    {"O0<C", 1, 0.5, 0.875},
    {"O6>>C", 73, 0.5, 0.875},
    {"O0C-", 1, 0.5, 0.875},
    {"O6B#", 84, 0.5, 0.875},
    // default length and tempo
    {"L8C", 49, 0.25, 0.875},
    {"L8C2", 49, 1.0, 0.875},
    {"T240C", 49, 0.25, 0.875},
    {"T60C", 49, 1.0, 0.875},
    // note numbers and pauses
    {"N49", 49, 0.5, 0.875},
    {"N34.", 34, 0.75, 0.875},
    {"L2N1", 1, 1.0, 0.875},
    {"N0", 0, 0.5, 0.0},
    {"P4", 0, 0.5, 0.0},
    {"P8.", 0, 0.375, 0.0},
    {"L8P2", 0, 1.0, 0.0},
    // how much of a note sounds
    {"MLC", 49, 0.5, 1.0},
    {"MSC", 49, 0.5, 0.75},
    {"MLMNC", 49, 0.5, 0.875},
    {"MSMFC", 49, 0.5, 0.75},
    {"MLMBC", 49, 0.5, 1.0},
    {"mlc", 49, 0.5, 1.0},
    // blanks before numbers
    {"O 2 A", 34, 0.5, 0.875},
    {"T 60 L 2 C", 49, 2.0, 0.875},
    // bad input: a missing number skips its command, an absurd one is held in range
    {"LC", 49, 0.5, 0.875},
    {"OTC", 49, 0.5, 0.875},
    {"PC", 49, 0.5, 0.875},
    {"NC", 49, 0.5, 0.875},
    {"O-1C", 49, 0.5, 0.875},
    {"XYZ!?C;", 49, 0.5, 0.875},
    {"M C", 49, 0.5, 0.875},
    {"MXC", 49, 0.5, 0.875},
    {"O9C", 73, 0.5, 0.875},
    {"O99999999999999999999C", 73, 0.5, 0.875},
    {"L0C", 49, 2.0, 0.875},
    {"L99C", 49, 240.0 / (120 * 64), 0.875},
    {"C0", 49, 2.0, 0.875},
    {"C999", 49, 240.0 / (120 * 64), 0.875},
    {"T1C", 49, 240.0 / (32 * 4), 0.875},
    {"T9999999999999999999C", 49, 240.0 / (255 * 4), 0.875},
    {"N999", 84, 0.5, 0.875},
    {"P0", 0, 2.0, 0.0},
};

TEST(MusicParser, ReadsEachCommand) {
    for (const ToneCase& c : ToneCases) {
        SCOPED_TRACE(c.music);
        // Fresh for each case, or an octave or tempo set by one text would shift the next.
        MusicSettings settings;
        const std::vector<Tone> tones = Parse(c.music, settings);
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_EQ(tones[0].note, c.note);
        EXPECT_DOUBLE_EQ(tones[0].seconds, c.seconds);
        EXPECT_DOUBLE_EQ(tones[0].sounding, c.sounding);
    }
}

TEST(MusicParser, ScaleAndSettingsCarryOverFromOneTextToTheNext) {
    MusicSettings settings;
    std::vector<int> notes;
    for (const Tone& tone : Parse("CDEFGAB>C", settings))
        notes.push_back(tone.note);
    EXPECT_EQ(notes, (std::vector<int>{49, 51, 53, 54, 56, 58, 60, 61}));
    EXPECT_EQ(settings.octave, 5);

    // Settings alone make no tone but must last: the A that follows is 2 * 12 + 10 = 34, and takes
    // 240 / (240 * 8) = 0.125 seconds.
    EXPECT_TRUE(Parse("O2T240L8MS", settings).empty());
    const std::vector<Tone> tones = Parse("A", settings);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].note, 34);
    EXPECT_DOUBLE_EQ(tones[0].seconds, 0.125);
    EXPECT_DOUBLE_EQ(tones[0].sounding, 0.75);
}

TEST(MusicParser, RandomTextsStayInBounds) {
    const std::string alphabet = "ABCDEFGNPOLTMSab<>#+-. 0123456789x";
    // A fixed seed gives the same texts in every run, so a failing one comes up again.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string music(random() % 48, ' ');
        for (char& c : music)
            c = alphabet[random() % alphabet.size()];
        SCOPED_TRACE(music);
        MusicSettings settings;
        const std::vector<Tone> tones = Parse(music, settings);
        // A tone takes at least one character of the text, so there can't be more tones than
        // characters.
        ASSERT_LE(tones.size(), music.size());
        for (const Tone& tone : tones) {
            ASSERT_GE(tone.note, 0);
            ASSERT_LE(tone.note, 84);
            ASSERT_GE(tone.seconds, 240.0 / (255 * 64));
            // The longest is a whole note at tempo 32, 7.5 seconds; however many dots follow,
            // their sum stays within double that.
            ASSERT_LE(tone.seconds, 240.0 / 32 * 2);
            ASSERT_TRUE(tone.sounding == 0 || tone.sounding == 0.75 || tone.sounding == 0.875 ||
                        tone.sounding == 1.0);
        }
        ASSERT_GE(settings.octave, 0);
        ASSERT_LE(settings.octave, 6);
    }
}

// The machine over a headless backend that keeps what the speaker hears.
class Play : public ::testing::Test {
  protected:
    Play() { backend.keep_sound(true); }
    const std::vector<std::int16_t>& heard() const { return backend.sound_heard(); }

    // The rig must stay declared before the two members below, which are initialised from it in
    // order of declaration.
    test_rig::Rig rig;
    headless::HeadlessBackend& backend = rig.backend;
    screen::Machine* const machine = rig.machine.get();
};

// Frequency from the sign changes of a stretch of samples.
double Frequency(std::span<const std::int16_t> samples) {
    // Zero samples are skipped, so a wave that passes through 0 on its way from plus to minus
    // counts as one crossing.
    int sign = 0, crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int s = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
        sign = s;
    }
    if (crossings < 2) return 0;
    // Crossings lie half a period apart, so n of them span (n - 1) / 2 periods. Three crossings
    // with 100 samples from first to last are one period, or SampleRate / 100 Hz.
    return (crossings - 1) / 2.0 / (static_cast<double>(last - first) / SampleRate);
}

int Peak(std::span<const std::int16_t> samples) {
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST_F(Play, SoundsEfcAtTheDefaults) {
    ASSERT_EQ(backend.presents(), 0u);
    machine->PLAY("EFC");
    EXPECT_EQ(backend.presents(), 1u); // what was drawn is up on the screen while the notes sound
    const std::size_t note = SampleRate / 2;
    ASSERT_EQ(heard().size(), 3 * note);
    EXPECT_NEAR(backend.clock(), 1.5, 1e-9);

    const double expected[] = {1319, 1397, 1047};
    // Seven eighths of the note, rounded to the nearest sample by the + 4.
    const std::size_t sounding = (note * 7 + 4) / 8;
    const std::size_t ms = SampleRate / 1000;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::span<const std::int16_t> tone = std::span(heard()).subspan(k * note, note);
        const auto sound = tone.first(sounding);
        EXPECT_NEAR(Frequency(sound), expected[k], 1.0);
        // The last eighth is silence, and the note sounds right up to it.
        EXPECT_EQ(Peak(tone.subspan(sounding)), 0);
        EXPECT_GT(Peak(tone.subspan(sounding - 3 * ms, 3 * ms)), 0);
        // No click: each sounding stretch rises out of silence and falls back into it.
        EXPECT_LT(Peak(sound.first(2)), SoundAmplitude / 50);
        EXPECT_LT(Peak(sound.last(2)), SoundAmplitude / 50);
        EXPECT_LT(Peak(sound.first(ms)), SoundAmplitude / 2);
        EXPECT_LT(Peak(sound.last(ms)), SoundAmplitude / 2);
        // Away from the 10 ms at either end the tone must reach full amplitude, so the soft edges
        // can't be had by playing it quietly throughout.
        EXPECT_EQ(Peak(sound.subspan(10 * ms, sounding - 20 * ms)), SoundAmplitude);
    }
}

TEST_F(Play, KeepsSettingsFromOnePlayToTheNext) {
    machine->PLAY("O2T240MS");
    EXPECT_TRUE(heard().empty());
    machine->PLAY("A");
    // A quarter note at tempo 240 takes a quarter of a second, and MS sounds three quarters of it,
    // hence 3/16 of SampleRate below.
    ASSERT_EQ(heard().size(), static_cast<std::size_t>(SampleRate / 4));
    const auto sound = std::span(heard()).first(SampleRate * 3 / 16);
    EXPECT_NEAR(Frequency(sound), 440, 1.0);
    // The one sample skipped leaves room for rounding where the sound ends.
    EXPECT_EQ(Peak(std::span(heard()).subspan(sound.size() + 1)), 0);
}

TEST_F(Play, LegatoNotesMeetWithoutAClick) {
    machine->PLAY("MLCC");
    const std::size_t note = SampleRate / 2;
    ASSERT_EQ(heard().size(), 2 * note);
    // Two samples on each side of the join: with no gap between legato notes, the wave itself must
    // be near zero there.
    EXPECT_LT(Peak(std::span(heard()).subspan(note - 2, 4)), SoundAmplitude / 50);
}

TEST_F(Play, NastyTextsEndQuicklyWithinBounds) {
    struct Case {
        std::string music;
        double seconds;
    };
    // Each text comes with the seconds it should last. Numbers out of range are held to the
    // limits, so T0L0 plays as tempo 32, length 1: 7.5 seconds. The text with zero bytes is given
    // its length, or it would end at the first of them.
    const Case cases[] = {
        {"", 0},
        {std::string(100000, '.'), 0},
        {std::string(100000, '9'), 0},
        {std::string("\0\xff\x80MZM\x01<>\0", 10), 0},
        {"MMMMMMMMMMMMM", 0},
        {"N-1", 0},
        {"O99999999999999999999999999999999999999C", 0.5},
        {"T0L0C", 240.0 / 32},
        {"T32L1C" + std::string(10000, '.'), 240.0 / 32 * 2},
        {"T32L1P1" + std::string(10000, '.'), 240.0 / 32 * 2},
        {std::string(1000, '<') + "C-" + std::string(1000, '>') + "B#", 1.0},
        {"T255L64" + std::string(2000, 'C'), 2000 * 240.0 / (255 * 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music.substr(0, 40));
        // The record still holds the earlier cases, so this one's sound starts here. The span is
        // taken only after PLAY, as the growing vector may move its samples.
        const std::size_t before = heard().size();
        machine->PLAY(c.music);
        const auto played = std::span(heard()).subspan(before);
        // One sample of leeway for each character covers the rounding of each note to whole
        // samples; the empty text gets none and must add no sound.
        EXPECT_NEAR(static_cast<double>(played.size()) / SampleRate, c.seconds,
                    1.0 * static_cast<double>(c.music.size()) / SampleRate);
        EXPECT_LE(Peak(played), SoundAmplitude);
        machine->PLAY("T120L4O4MN"); // back to the defaults for the next case
    }
}

} // namespace
