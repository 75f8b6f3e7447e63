// Prints what the machine's number conversions (screen/text/numbers.h) give for a fixed set of
// numbers and texts, one line each. Built for the host and for the page: the two outputs must be
// the same, which holds the page's own conversions to the host library's.
#include "screen/text/numbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Must not be zero, since xorshift would then give zeros for ever. The loops in main share this
// one sequence, so a draw added or removed in one changes the numbers of those after it.
std::uint32_t state = 0x2545F491u;
std::uint32_t Next() { // xorshift32: the same numbers on every platform
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The bits come first, so that 0 and -0 differ whatever their texts. Only a finite whole value
// gets the fixed form; for 0.5 or an infinity b stays at the start of the buffer and the third
// field is empty.
void Print(float value) {
    char shortest[64], fixed[64];
    const char* a = screen::WriteShortest(shortest, shortest + sizeof shortest, value);
    const bool whole = std::isfinite(value) && value == std::trunc(value);
    const char* b = whole ? screen::WriteFixed(fixed, fixed + sizeof fixed, value) : fixed;
    std::printf("%08x %.*s %.*s\n", screen::BitsOf(value), static_cast<int>(a - shortest), shortest,
                static_cast<int>(b - fixed), fixed);
}

void Read(std::string_view text) {
    float value = -1;
    const auto r = screen::ReadNumber(text.data(), text.data() + text.size(), value);
    using Result = screen::NumberRead::Result;
    const char* error = r.result == Result::Ok           ? "ok"
                        : r.result == Result::OutOfRange ? "range"
                                                         : "invalid";
    // The text is cut to 40 characters for display, but the offset where reading stopped counts in
    // the whole of it. A failed read shows zero bits, whatever value holds.
    std::printf("read %.40s %zu %s %08x\n", std::string(text).c_str(),
                static_cast<std::size_t>(r.end - text.data()), error,
                r.result == Result::Ok ? screen::BitsOf(value) : 0u);
}

} // namespace

int main() {
    constexpr float Specials[] = {0.0f,       -0.0f,       1.0f,   -1.0f,         0.5f,
                                  0.1f,       1e-5f,       1e-4f,  1e-3f,         123456.7f,
                                  8388607.5f, 16777216.0f, 1e20f,  3.4028235e38f, 1.17549435e-38f,
                                  1e-45f,     7.006e-45f,  100.0f, 1e7f,          0.3f,
                                  2.5f};
    for (const float value : Specials)
        Print(value);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach every exponent, subnormals included. Infinities and NaNs are skipped,
        // so fewer than 20000 lines may come out.
        const auto value = screen::FloatFromBits(Next());
        if (std::isfinite(value)) Print(value);
    }
    // Runs from -1000 to 999.999: a remainder of 1234567 becomes 234567 and then 234.567. The cast
    // to int comes before the subtraction, which would wrap in unsigned arithmetic.
    for (int i = 0; i < 5000; ++i) // the game's own range: small fractions and whole numbers
        Print(static_cast<float>(static_cast<int>(Next() % 2000000) - 1000000) / 1000.0f);

    // Many sit at rounding edges: 16777217 is halfway between two floats, and the long form's last
    // digit tips it upward; 7e-46 is just under half the smallest subnormal.
    const std::string_view texts[] = {
        "0",
        "1",
        "2.5",
        "007",
        ".5",
        "5.",
        ".",
        "1e",
        "1e+",
        "1e5",
        "1E-5",
        "1.5e+3x",
        "3.4028235e38",
        "3.4028236e38",
        "1e39",
        "1e-45",
        "1e-46",
        "7e-46",
        "1.4e-45",
        "16777217",
        "16777219",
        "0.000000000000000000000000000000000000000000001",
        "100000000000000000000000000000000000000000000000000",
        "-2",
        "--2",
        "-",
        "1.2.3",
        "16777217.000000000000000000000000000000000000000000000000000000000000000000000001",
        "0e999999",
        "1e-999999",
        "99999999999999999999999999999999999999e-30",
    };
    for (const std::string_view text : texts)
        Read(text);
    // Reads back what the writer wrote. The mask clears the sign and the lowest exponent bit, so
    // the exponent is never all ones and each value is finite.
    for (int i = 0; i < 3000; ++i) {
        char text[64];
        const char* end = screen::WriteShortest(text, text + sizeof text,
                                                screen::FloatFromBits(Next() & 0x7F7FFFFFu));
        Read(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    return 0;
}
