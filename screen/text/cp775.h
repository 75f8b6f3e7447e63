#pragma once
// Code page 775, the game's one text encoding. The game's own texts are written in UTF-8 in the
// source and turned into code page 775 bytes when the program is compiled:
//     machine.PRINT(Cp775("DAR ŽAISITE (T/N) ?"));

#include "cp775_table.h" // generated from iconv at build time
#include "screen/text/utf8.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace screen {

// The code page 775 byte of a code point, if the code page has it.
constexpr std::optional<unsigned char> Cp775Byte(char32_t point) {
    for (std::size_t b = 0; b < 256; ++b)
        if (Cp775CodePoints[b] == point) return static_cast<unsigned char>(b);
    return std::nullopt;
}

// A text converted at compile time; it stays the literal's length or shorter.
template <std::size_t N> struct Cp775Literal {
    std::array<char, N> bytes{};
    std::size_t size = 0;
    constexpr operator std::string_view() const { return {bytes.data(), size}; }
    constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// Decodes UTF-8 and encodes each character in code page 775. Malformed UTF-8, or a character
// the code page lacks, stops the compilation (the throw cannot run at compile time).
template <std::size_t N> consteval Cp775Literal<N> Cp775(const char (&utf8)[N]) {
    Cp775Literal<N> out;
    std::string_view rest(utf8, N - 1);
    while (!rest.empty()) {
        std::size_t length = 1;
        const auto point = DecodeUtf8(rest, length);
        if (!point) throw "malformed UTF-8";
        rest.remove_prefix(length);
        const auto byte = Cp775Byte(*point);
        if (!byte) throw "character not in code page 775";
        out.bytes[out.size++] = static_cast<char>(*byte);
    }
    return out;
}

} // namespace screen
