#include "screen/machine.h"
#include "screen/text/numbers.h"

#include <algorithm>
#include <limits>

namespace screen {

Text Machine::UCASE(const Text& text) {
    Text upper = text;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    return upper;
}

namespace {
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
} // namespace

// The number is first marked out by the grammar here, then read by ReadNumber in place: it is
// exact for any number of digits, rounds once, straight to single precision, needs no copy
// and no terminator, and does not depend on the locale.
float Machine::VAL(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t begin = at;

    // Digits with at most one point; the decimal exponent of the leading significant digit is
    // kept to tell an overflow from an underflow.
    int digits = 0;
    bool point = false, significant = false;
    long magnitude = 0;
    for (; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch == '.' && !point) {
            point = true;
        } else if (IsDigit(ch)) {
            ++digits;
            if (ch != '0') significant = true;
            if (!point && significant) ++magnitude;
            if (point && !significant) --magnitude;
        } else {
            break;
        }
        magnitude = std::clamp(magnitude, -100000L, 100000L);
    }
    if (digits == 0) return 0;

    // An exponent counts only with digits; without them the number ends before the E.
    long exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        std::size_t e = at + 1;
        bool exponent_negative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            exponent_negative = text[e++] == '-';
        if (e < text.size() && IsDigit(text[e])) {
            for (; e < text.size() && IsDigit(text[e]); ++e)
                exponent = std::min(exponent * 10 + (text[e] - '0'), 100000L);
            if (exponent_negative) exponent = -exponent;
            at = e;
        }
    }

    float value = 0;
    const char* first = text.data() + begin;
    const auto [end, result] = ReadNumber(first, text.data() + at, value);
    if (result == NumberRead::Result::OutOfRange)
        value =
            significant && magnitude + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (result != NumberRead::Result::Ok || end != text.data() + at)
        return 0; // cannot happen: the span was checked above
    return negative ? -value : value;
}

Text Machine::CHR(int code) {
    Text text;
    text.push_back(static_cast<char>(code & 0xFF));
    return text;
}

} // namespace screen
