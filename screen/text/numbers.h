#pragma once
// Numbers to text and back, with no locale, the same in the window, the runner and the page:
// the one place the machine turns a single-precision number into digits or digits into one.

#include <cstdint>

namespace screen {

// The shortest digits that read back as `value`, in fixed or scientific notation, whichever is
// shorter (fixed when both are as long); "nan", "inf", "-0" and the like as such. Returns the
// end of what was written into [first, last), or null when it does not fit.
char* WriteShortest(char* first, char* last, float value);

// Fixed notation: a whole value with every digit of its exact value and no point, a fraction
// with the shortest digits that read back. Returns as WriteShortest does.
char* WriteFixed(char* first, char* last, float value);

struct NumberRead {
    enum class Result { Ok, OutOfRange, Invalid };
    const char* end; // just after what was read
    Result result;
};

// An optional minus, digits with at most one point, an optional exponent, read from the start
// of [first, last) and rounded once to the nearest float. Too large a number is out of range,
// and so is one too small to be anything but zero; `value` is then left as it was.
NumberRead ReadNumber(const char* first, const char* last, float& value);

// The bits of a number as it is stored.
std::uint32_t BitsOf(float value);
std::uint64_t BitsOf(double value);
float FloatFromBits(std::uint32_t bits);

} // namespace screen
