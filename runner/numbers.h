#pragma once
// The numbers the runner's options take.

#include <cstdint>
#include <string>

namespace runner {

// Any decimal number (a sign, digits with a decimal point among or around them, an exponent),
// of any length, read to the nearest double; false with a message for anything else, and for
// a number beyond a double's range.
bool ReadSeed(const std::string& text, double& seed, std::string& error);

// A whole number of 0 or more that fits in 64 bits; false with a message naming `option`.
bool ReadCount(const std::string& option, const std::string& text, std::uint64_t& count,
               std::string& error);

} // namespace runner
