#pragma once
// Pictures compared pixel by pixel. On a difference the failure says how many pixels differ,
// the box around them and the first few with both colours, not merely that the two differ.
// Pictures kept in tests/pictures/ are text: a line a row, a hex digit a pixel.

#include "screen/framebuffer.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace picture_test {

// Every pixel of the array is compared, those past the mode's own area too.
inline ::testing::AssertionResult SamePicture(const screen::Framebuffer& got,
                                              const screen::Framebuffer& want) {
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "the picture is " << got.width << "x" << got.height
                                             << ", not " << want.width << "x" << want.height;
    const std::size_t area = static_cast<std::size_t>(got.width) * got.height;
    int differ = 0, beyond = 0, left = got.width, top = got.height, right = -1, bottom = -1;
    std::ostringstream first;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        if (got.pixels[i] == want.pixels[i]) continue;
        if (i >= area) {
            ++beyond;
            continue;
        }
        const int x = static_cast<int>(i % got.width), y = static_cast<int>(i / got.width);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        if (++differ <= 8)
            first << " (" << x << "," << y << ") " << int{got.pixels[i]} << " not "
                  << int{want.pixels[i]} << ";";
    }
    if (differ == 0 && beyond == 0) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    if (differ > 0)
        failure << differ << " pixels differ within (" << left << "," << top << ")-(" << right
                << "," << bottom << "), the first:" << first.str();
    if (beyond > 0) failure << " " << beyond << " differ past the picture's area";
    return failure;
}

// A kept picture, or nothing if the file cannot be read or is not a picture.
inline std::unique_ptr<screen::Framebuffer> ReadPicture(const std::string& path) {
    std::ifstream file(path);
    auto picture = std::make_unique<screen::Framebuffer>();
    std::string line;
    int rows = 0, width = -1;
    while (std::getline(file, line)) {
        if (width < 0) width = static_cast<int>(line.size());
        if (static_cast<int>(line.size()) != width || width > screen::MaxWidth ||
            (rows + 1) * width > screen::MaxWidth * screen::MaxHeight)
            return nullptr;
        for (int x = 0; x < width; ++x) {
            const char c = line[static_cast<std::size_t>(x)];
            const int value = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (value < 0) return nullptr;
            picture->pixels[static_cast<std::size_t>(rows * width + x)] =
                static_cast<screen::Colour>(value);
        }
        ++rows;
    }
    if (rows == 0) return nullptr;
    picture->width = width;
    picture->height = rows;
    picture->mode = width == 320 ? 7 : 12;
    return picture;
}

inline void WritePicture(const screen::Framebuffer& picture, const std::string& path) {
    std::ofstream file(path);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            file << "0123456789abcdef"[picture.at(x, y) & 15];
        file << '\n';
    }
}

} // namespace picture_test
