/*
 * Converts text between UTF-8 and code page 775 at run time, one character at a time; going to the
 * code page, characters it lacks are dropped, so a round trip can shorten a text.
 */
#include "screen/text/encoding.h"

namespace screen {

std::string Utf8ToCp775(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        std::size_t length = 1;
        if (auto point = DecodeUtf8(utf8, length))
            if (auto byte = Cp775Byte(*point)) out.push_back(static_cast<char>(*byte));
        utf8.remove_prefix(length);
    }
    return out;
}

std::string Cp775ToUtf8(std::string_view cp775) {
    std::string out;
    for (char c : cp775) {
        // Where char is signed, bytes from 0x80 up would give a wrong index without the cast.
        const char32_t p = Cp775CodePoints[static_cast<unsigned char>(c)];
        if (p < 0x80) {
            out.push_back(static_cast<char>(p));
        } else if (p < 0x800) {
            // Two bytes: U+017D becomes 0xC5 0xBD.
            out.push_back(static_cast<char>(0xC0 | (p >> 6)));
            out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
        } else {
            // Three bytes are enough, as the code page has no character past U+FFFF.
            out.push_back(static_cast<char>(0xE0 | (p >> 12)));
            out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
        }
    }
    return out;
}

} // namespace screen
