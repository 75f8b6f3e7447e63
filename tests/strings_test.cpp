// The text functions and the random generator.
#include "screen/machine.h"
#include "screen/text/cp775.h"
#include "tests/fake_backend.h"
#include "tests/rig.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using screen::Machine;
using screen::Text;

// The Lithuanian letters must come back in the case they went in, since only the 26 bytes of a to
// z are changed.
TEST(Strings, UcaseChangesOnlyTheLettersAToZ) {
    const Text mixed(screen::Cp775("abc xyz ąčęėįšųūž ĄŽ 0-9 {}`~").view());
    EXPECT_EQ(Machine::UCASE(mixed).view(), screen::Cp775("ABC XYZ ąčęėįšųūž ĄŽ 0-9 {}`~").view());
    // Holds each byte from 1 to 255 once, so index i carries byte i + 1; zero is left out.
    std::string every(255, '\0');
    for (int b = 1; b < 256; ++b)
        every[static_cast<std::size_t>(b - 1)] = static_cast<char>(b);
    const Text upper = Machine::UCASE(Text(every));
    for (std::size_t i = 0; i < every.size(); ++i) {
        const auto b = static_cast<unsigned char>(every[i]);
        // The byte is read as unsigned, or those from 128 up could turn negative and fail the
        // comparison. For example 'a', 97, must give 65, while 0xCF must stay 0xCF.
        EXPECT_EQ(upper.byte(i), b >= 'a' && b <= 'z' ? b - 32 : b) << int(b);
    }
}

TEST(Strings, LenCountsBytesAndChrMakesOne) {
    // Six letters take eight bytes in UTF-8, two each for Ž and Ų, but one byte each in code page
    // 775.
    EXPECT_EQ(Machine::LEN(Text(screen::Cp775("ŽAISTŲ").view())), 6);
    EXPECT_EQ(Machine::LEN(Text()), 0);
    EXPECT_EQ(Machine::CHR(13).view(), "\r");
    // The length is given because a view made from the bare literal would stop at the zero byte
    // and be empty.
    EXPECT_EQ(Machine::CHR(0).view(), std::string_view("\0", 1));
    EXPECT_EQ(Machine::CHR(0xCF).byte(0), 0xCF);
}

TEST(Strings, ValReadsTheNumberTheTextBeginsWith) {
    const float inf = std::numeric_limits<float>::infinity();
    // Leading blanks are skipped but a tab is not, and a blank or comma after the digits ends the
    // number. An exponent without digits is dropped, so "2e+" is 2, while one too large gives
    // infinity with the number's sign.
    const std::vector<std::pair<std::string, float>> table = {
        {"2abc", 2},     {" 3", 3},      {"1e1", 10},
        {"1 2", 1},      {"abc", 0},     {"-3", -3},
        {"", 0},         {"   ", 0},     {"+7", 7},
        {".5", 0.5f},    {"3.", 3},      {"-.25x", -0.25f},
        {".", 0},        {"-", 0},       {"1.2.3", 1.2f},
        {"2E", 2},       {"2e+", 2},     {"2E-x", 2},
        {"2e-1", 0.2f},  {"25E+1", 250}, {"1e99", inf},
        {"-1e99", -inf}, {"1e-99", 0},   {"007", 7},
        {"\t5", 0},      {"6x7", 6},     {"1e99999999999999999999", inf},
        {"1,5", 1},
    };
    for (const auto& [text, value] : table)
        EXPECT_EQ(Machine::VAL(text), value) << text;
    // "0.1" rounds to the single nearest to 1/10, not through a double.
    EXPECT_EQ(Machine::VAL("0.1"), 0.1f);
    // 1 + 2^-24 + a little: rounding first to double (1 + 2^-24, a tie) and then to single
    // would give 1; the number itself lies above the midpoint and rounds up.
    EXPECT_EQ(Machine::VAL("1.00000005960464477539062500001"), 1.0f + 0x1p-23f);
}

TEST(Strings, ValReadsVeryLongNumbersExactly) {
    const std::string ones(400, '1');
    EXPECT_EQ(Machine::VAL(ones), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Machine::VAL("0." + std::string(400, '0') + "1"), 0.0f);
    // The 1 stands at the 401st decimal place, so 10^-401 times 10^401 is 1. The exponent has to
    // be joined with the digits' place before anything is judged too small; the "12" case below
    // needs the same from the other side.
    EXPECT_EQ(Machine::VAL("0." + std::string(400, '0') + "1e401"), 1.0f);
    EXPECT_EQ(Machine::VAL("1." + std::string(400, '0') + "1"), 1.0f);
    EXPECT_EQ(Machine::VAL("12" + std::string(300, '0') + "e-300"), 12.0f);
}

using RandomRig = test_rig::Rig; // the seed as RANDOMIZE is given it

TEST(Random, RndIsUniformInZeroToOne) {
    RandomRig rig;
    rig.machine->RANDOMIZE(41234.56);
    std::array<int, 6> faces{};
    constexpr int Draws = 60000;
    for (int i = 0; i < Draws; ++i) {
        const float x = rig.machine->RND();
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        // The two range checks end the test before a bad value can index outside the six counters;
        // a number below 1 gives a face from 0 to 5.
        ++faces[static_cast<std::size_t>(std::floor(x * 6))];
    }
    // Each face is due 10000 times with a standard deviation of about 91, so 500 leaves room for
    // chance but not for a lopsided generator.
    for (int count : faces)
        EXPECT_NEAR(count, Draws / 6.0, 500);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    RandomRig a, b, c;
    a.machine->RANDOMIZE(12.34);
    b.machine->RANDOMIZE(12.34);
    c.machine->RANDOMIZE(12.35);
    int same_as_other_seed = 0;
    for (int i = 0; i < 100; ++i) {
        const float x = a.machine->RND();
        EXPECT_EQ(x, b.machine->RND());
        same_as_other_seed += x == c.machine->RND();
    }
    // Two different sequences may agree on a number by chance, so up to two matches in 100 are let
    // pass.
    EXPECT_LT(same_as_other_seed, 3);

    // A fixed seed wins over the clock's.
    RandomRig fixed;
    fixed.machine->fix_seed(12.34);
    fixed.machine->RANDOMIZE(fixed.machine->TIMER() + 99);
    // b has already drawn 100 numbers; seeding it again must take it back to the start of its
    // sequence, where the fresh rig stands.
    b.machine->RANDOMIZE(12.34);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fixed.machine->RND(), b.machine->RND());
}

// The two zeros compare equal but differ in their sign bit, so a seed taken from the raw bits
// would tell them apart.
TEST(Random, MinusZeroSeedsAsZero) {
    RandomRig plus, minus;
    plus.machine->RANDOMIZE(0.0);
    minus.machine->RANDOMIZE(-0.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(plus.machine->RND(), minus.machine->RND());
}

TEST(Random, TimerCountsWholeHundredthsSinceMidnight) {
    test_rig::FakeBackend backend;
    // This is 45296.789 seconds; the thousandths are cut off, as rounding would give 45296.79.
    backend.seconds_since_midnight = 12 * 3600 + 34 * 60 + 56.789; // 12:34:56.789 p.m.
    auto machine = std::make_unique<Machine>(backend);
    EXPECT_DOUBLE_EQ(machine->TIMER(), 45296.78);
}

} // namespace
