/*
 * Turns option values into numbers in two steps: the whole text is checked against a strict form,
 * and only then converted. The standard conversions alone would stop quietly at the first odd
 * character. On failure both readers leave the caller's number as it was and put the quoted text
 * into the message.
 */
#include "runner/numbers.h"

#include "runner/messages.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace runner {

namespace {

// Takes "5.", ".5" and "-1e+3", but no blanks, hexadecimal, "inf" or "nan", which strtod would
// accept.
bool IsDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // Digits on both sides of the point count together, so either side may be empty but a lone "."
    // fails.
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    return at == text.size();
}

} // namespace

// A number too small for a double becomes the nearest there is (0 for 1e-400); one too large to
// hold (1e309) is refused, since no double stands near it.
bool ReadSeed(const std::string& text, double& seed, std::string& error) {
    if (!IsDecimalNumber(text)) {
        error = "--seed: not a number: " + Quoted(text);
        return false;
    }
    // The word "inf" was refused above, so an infinity here can only mean overflow.
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isinf(value)) {
        error = "--seed: beyond the range of a double: " + Quoted(text);
        return false;
    }
    seed = value;
    return true;
}

bool ReadCount(const std::string& option, const std::string& text, std::uint64_t& count,
               std::string& error) {
    const char* end = text.data() + text.size();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        error = option + ": not a whole number of 0 or more: " + Quoted(text);
        return false;
    }
    // Only digits are left by now, so the one possible failure is a number past 64 bits.
    if (std::from_chars(text.data(), end, count).ec != std::errc{}) {
        error = option + ": too large: " + Quoted(text);
        return false;
    }
    return true;
}

} // namespace runner
