#include "screen/text/encoding.h"

namespace screen {

std::optional<char32_t> DecodeUtf8(std::string_view utf8, std::size_t& length) {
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
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < Least[need] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    length = need;
    return point;
}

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
        const char32_t p = Cp775CodePoints[static_cast<unsigned char>(c)];
        if (p < 0x80) {
            out.push_back(static_cast<char>(p));
        } else if (p < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (p >> 6)));
            out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (p >> 12)));
            out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
        }
    }
    return out;
}

} // namespace screen
