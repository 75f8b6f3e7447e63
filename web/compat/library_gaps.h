#pragma once
// What the standard library of the page's compiler lacks that the game and the machine use:
// Debian's emscripten ships libc++ 13, which has no std::bit_cast and no floating-point
// to_chars or from_chars. The page's build includes this header ahead of every source, so that
// the same sources compile for the window, the runner and the page alike. Each piece stands
// aside as soon as the library has its own.
//
// The conversions go through the C library's printf and strtof, which are exact (correctly
// rounded) in every direction, and are held to the grammar and results that the standard gives.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

namespace library_gaps {

inline to_chars_result Copy(char* first, char* last, const char* text, std::size_t length) {
    if (static_cast<std::size_t>(last - first) < length) return {last, errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, errc{}};
}

// The fewest significant digits that read back as `value`, and the decimal exponent of the
// first: `digits` holds them without a point, and returns how many there are.
inline int ShortestDigits(float value, char (&digits)[16], int& exponent) {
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
inline int FixedForm(char* out, bool negative, const char* digits, int count, int exponent) {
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

} // namespace library_gaps

// The shortest form that reads back as the same value: fixed or scientific, whichever is
// shorter, fixed when both are as long.
inline to_chars_result to_chars(char* first, char* last, float value) {
    using library_gaps::Copy;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return Copy(first, last, negative ? "-nan" : "nan", negative ? 4 : 3);
    if (std::isinf(value)) return Copy(first, last, negative ? "-inf" : "inf", negative ? 4 : 3);
    if (value == 0) return Copy(first, last, negative ? "-0" : "0", negative ? 2 : 1);
    char digits[16];
    int exponent = 0;
    const int count = library_gaps::ShortestDigits(std::fabs(value), digits, exponent);

    // A whole number is shortest in the fixed form with its exact digits, a fraction with the
    // fewest digits that read back.
    char fixed[64];
    const int f = value == std::trunc(value)
                      ? std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value))
                      : library_gaps::FixedForm(fixed, negative, digits, count, exponent);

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

// The fixed format: whole numbers with every digit, fractions with the shortest digits that
// read back. (Only the fixed format is needed; any other falls back to the shortest form.)
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    if (format != chars_format::fixed || !std::isfinite(value)) return to_chars(first, last, value);
    char text[64];
    if (value == std::trunc(value)) {
        const int length = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return library_gaps::Copy(first, last, text, static_cast<std::size_t>(length));
    }
    char digits[16];
    int exponent = 0;
    const int count = library_gaps::ShortestDigits(std::fabs(value), digits, exponent);
    const int n = library_gaps::FixedForm(text, std::signbit(value), digits, count, exponent);
    return library_gaps::Copy(first, last, text, static_cast<std::size_t>(n));
}

} // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 20000
namespace std {

// The general format: an optional minus, digits with at most one point, an optional exponent.
// Too large a value is out of range, and so is one too small to be anything but zero. Texts
// longer than the buffer below (far longer than any line the game reads) are not taken.
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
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
    if (digits == 0) return {first, errc::invalid_argument};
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
    if (length > Longest) return {first, errc::invalid_argument};
    char text[Longest + 1];
    std::memcpy(text, first, length);
    text[length] = '\0';
    const int saved = errno;
    errno = 0;
    const float read = std::strtof(text, nullptr);
    const bool range = errno == ERANGE;
    errno = saved;
    if (range && (std::isinf(read) || read == 0)) return {p, errc::result_out_of_range};
    value = read;
    return {p, errc{}};
}

} // namespace std
#endif
