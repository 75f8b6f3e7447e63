#include "screen/machine.h"
#include "screen/text/command_reader.h"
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

// The number is first marked out by the grammar here, then read by ReadNumber in place: it is
// exact for any number of digits, rounds once, straight to single precision, needs no copy
// and no terminator, and does not depend on the locale.
float Machine::VAL(std::string_view text) {
    CommandReader in(text, CommandReader::Blanks::Kept);
    in.skip_blanks();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.take() == '-';
    const std::size_t begin = in.position();

    // Digits with at most one point; the decimal exponent of the leading significant digit is
    // kept to tell an overflow from an underflow.
    int digits = 0;
    bool point = false, significant = false;
    long magnitude = 0;
    for (;; in.take()) {
        const char ch = in.peek();
        if (ch == '.' && !point) {
            point = true;
        } else if (in.at_digit()) {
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
    if (in.peek() == 'E') {
        CommandReader e = in;
        e.take();
        bool exponent_negative = false;
        if (e.peek() == '+' || e.peek() == '-') exponent_negative = e.take() == '-';
        if (const auto value = e.digits(100000)) {
            exponent = static_cast<long>(exponent_negative ? -*value : *value);
            in = e;
        }
    }

    float value = 0;
    const char* first = text.data() + begin;
    const char* const last = text.data() + in.position();
    const auto [end, result] = ReadNumber(first, last, value);
    if (result == NumberRead::Result::OutOfRange)
        value =
            significant && magnitude + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (result != NumberRead::Result::Ok || end != last)
        return 0; // cannot happen: the span was checked above
    return negative ? -value : value;
}

Text Machine::CHR(int code) {
    Text text;
    text.push_back(static_cast<char>(code & 0xFF));
    return text;
}

} // namespace screen
