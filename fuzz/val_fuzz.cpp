// Any text at all through VAL, held to the number grammar: leading blanks, an optional sign,
// digits with at most one point, an optional exponent with digits, and the number rounded once
// to single precision, which the C library's strtof does by its own road.
#include "fuzz/fuzz_support.h"
#include "screen/machine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number the text begins with, marked out plainly and read by strtof; 0 when there is none.
float Expected(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::string number;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
    bool point = false, digit = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '.' && !point) {
            point = true;
        } else if (IsDigit(text[at])) {
            digit = true;
        } else {
            break;
        }
        number += text[at];
    }
    if (!digit) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        std::string exponent = "e";
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) exponent += text[e++];
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                exponent += text[e++];
            number += exponent;
        }
    }
    return std::strtof(number.c_str(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const float value = screen::Machine::VAL(text);
    const float expected = Expected(text);
    if (std::memcmp(&value, &expected, sizeof value) != 0) {
        std::fprintf(stderr, "VAL gives %.9g, the number is %.9g\n", static_cast<double>(value),
                     static_cast<double>(expected));
        fuzz::Fail("VAL reads the number the text begins with");
    }
    return 0;
}
