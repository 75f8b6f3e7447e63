#pragma once
// File names as the runner takes and shows them: UTF-8 on every system. A path made straight
// from a std::string reads its bytes in the C library's code page, which on Windows is no
// UTF-8 even where the process's is, and so would turn "Ąžuolas" into other letters.

#include <filesystem>
#include <string>
#include <string_view>

namespace runner {

inline std::filesystem::path PathOf(std::string_view utf8) {
    return {std::u8string(utf8.begin(), utf8.end())};
}

inline std::string NameOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

} // namespace runner
