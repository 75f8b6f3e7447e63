#pragma once
// UTF-8, decoded one character at a time: the one decoder for the game's own texts (at compile
// time), the window's text input, the page's and the runner's key scripts.

#include <cstddef>
#include <optional>
#include <string_view>

namespace screen {

// Decodes one UTF-8 character at the start of `utf8`. Returns its code point and sets `length`
// to the bytes it took; returns nullopt (length 1) for a malformed sequence.
constexpr std::optional<char32_t> DecodeUtf8(std::string_view utf8, std::size_t& length) {
    length = 1;
    if (utf8.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(utf8[0]);
    std::size_t need = 0;
    char32_t point = 0;
    if (b0 < 0x80) return b0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 2;
        point = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 3;
        point = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 4;
        point = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    if (utf8.size() < need) return std::nullopt;
    for (std::size_t k = 1; k < need; ++k) {
        const auto b = static_cast<unsigned char>(utf8[k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        point = point << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and points past Unicode are malformed.
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < Least[need] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    length = need;
    return point;
}

} // namespace screen
