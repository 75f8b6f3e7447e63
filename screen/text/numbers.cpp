#include "screen/text/numbers.h"

#include <cstring>

// The page's compiler ships an older C++ library, without the floating-point conversions of
// <charconv>; there the C library's printf and strtof, which are exact (correctly rounded) in
// every direction, do the work, held to the same results (web/test/charconv_check.cpp holds the
// two builds to each other).
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define DICE_RACE_OWN_WRITE 1
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 20000
#define DICE_RACE_OWN_READ 1
#endif

#if defined(DICE_RACE_OWN_WRITE) || defined(DICE_RACE_OWN_READ)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#endif
#if !defined(DICE_RACE_OWN_WRITE) || !defined(DICE_RACE_OWN_READ)
#include <charconv>
#include <system_error>
#endif

namespace screen {

namespace {

#ifdef DICE_RACE_OWN_WRITE
char* Copy(char* first, const char* last, const char* text, std::size_t length) {
    if (static_cast<std::size_t>(last - first) < length) return nullptr;
    std::memcpy(first, text, length);
    return first + length;
}

// The fewest significant digits that read back as `value`, and the decimal exponent of the
// first: `digits` holds them without a point, and returns how many there are.
int ShortestDigits(float value, char (&digits)[16], int& exponent) {
    char text[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(text, nullptr) != value && precision < 9) continue;
        int count = 0;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits[count++] = *p;
        exponent = std::atoi(p + 1);
        return count;
    }
    return 0; // not reached: nine digits always read back
}

// The fixed form of those digits: every digit up to the units, a point only before a fraction.
int FixedForm(char* out, bool negative, const char* digits, int count, int exponent) {
    int n = 0;
    if (negative) out[n++] = '-';
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = -1; i > exponent; --i)
            out[n++] = '0';
        for (int i = 0; i < count; ++i)
            out[n++] = digits[i];
    } else {
        for (int i = 0; i <= exponent || i < count; ++i) {
            if (i == exponent + 1) out[n++] = '.';
            out[n++] = i < count ? digits[i] : '0';
        }
    }
    return n;
}

#endif

} // namespace

#ifdef DICE_RACE_OWN_WRITE
char* WriteShortest(char* first, char* last, float value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return Copy(first, last, negative ? "-nan" : "nan", negative ? 4 : 3);
    if (std::isinf(value)) return Copy(first, last, negative ? "-inf" : "inf", negative ? 4 : 3);
    if (value == 0) return Copy(first, last, negative ? "-0" : "0", negative ? 2 : 1);
    char digits[16];
    int exponent = 0;
    const int count = ShortestDigits(std::fabs(value), digits, exponent);

    // A whole number is shortest in the fixed form with its exact digits, a fraction with the
    // fewest digits that read back.
    char fixed[64];
    const int f = value == std::trunc(value)
                      ? std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value))
                      : FixedForm(fixed, negative, digits, count, exponent);

    // Scientific: one digit, the rest after a point, and an exponent of at least two digits.
    char scientific[32];
    int s = 0;
    if (negative) scientific[s++] = '-';
    scientific[s++] = digits[0];
    if (count > 1) {
        scientific[s++] = '.';
        for (int i = 1; i < count; ++i)
            scientific[s++] = digits[i];
    }
    s += std::snprintf(scientific + s, sizeof scientific - static_cast<std::size_t>(s), "e%c%02d",
                       exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);

    return s < f ? Copy(first, last, scientific, static_cast<std::size_t>(s))
                 : Copy(first, last, fixed, static_cast<std::size_t>(f));
}

char* WriteFixed(char* first, char* last, float value) {
    if (!std::isfinite(value)) return WriteShortest(first, last, value);
    char text[64];
    if (value == std::trunc(value)) {
        const int length = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return Copy(first, last, text, static_cast<std::size_t>(length));
    }
    char digits[16];
    int exponent = 0;
    const int count = ShortestDigits(std::fabs(value), digits, exponent);
    const int n = FixedForm(text, std::signbit(value), digits, count, exponent);
    return Copy(first, last, text, static_cast<std::size_t>(n));
}
#else
char* WriteShortest(char* first, char* last, float value) {
    const auto result = std::to_chars(first, last, value);
    return result.ec == std::errc{} ? result.ptr : nullptr;
}

char* WriteFixed(char* first, char* last, float value) {
    const auto result = std::to_chars(first, last, value, std::chars_format::fixed);
    return result.ec == std::errc{} ? result.ptr : nullptr;
}
#endif

#ifdef DICE_RACE_OWN_READ
// Texts longer than the buffer below (far longer than any line the game reads) are not taken.
NumberRead ReadNumber(const char* first, const char* last, float& value) {
    constexpr std::size_t Longest = 1023;
    const char* p = first;
    if (p < last && *p == '-') ++p;
    bool point = false;
    int digits = 0;
    for (; p < last; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return {first, NumberRead::Result::Invalid};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        if (e < last && *e >= '0' && *e <= '9') {
            while (e < last && *e >= '0' && *e <= '9')
                ++e;
            p = e;
        }
    }
    const auto length = static_cast<std::size_t>(p - first);
    if (length > Longest) return {first, NumberRead::Result::Invalid};
    char text[Longest + 1];
    std::memcpy(text, first, length);
    text[length] = '\0';
    const int saved = errno;
    errno = 0;
    const float read = std::strtof(text, nullptr);
    const bool range = errno == ERANGE;
    errno = saved;
    if (range && (std::isinf(read) || read == 0)) return {p, NumberRead::Result::OutOfRange};
    value = read;
    return {p, NumberRead::Result::Ok};
}
#else
NumberRead ReadNumber(const char* first, const char* last, float& value) {
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) return {end, NumberRead::Result::OutOfRange};
    if (error != std::errc{}) return {end, NumberRead::Result::Invalid};
    return {end, NumberRead::Result::Ok};
}
#endif

std::uint32_t BitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatFromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace screen
