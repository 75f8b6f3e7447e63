#include "screen/machine.h"

#include <cstdlib>

namespace screen {

Text Machine::UCASE(const Text& text) {
    Text upper = text;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    return upper;
}

// TODO(strings): the full number grammar.
float Machine::VAL(std::string_view text) {
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + (ch - '0');
    }
    return static_cast<float>(value);
}

Text Machine::CHR(int code) {
    Text text;
    text.push_back(static_cast<char>(code & 0xFF));
    return text;
}

} // namespace screen
