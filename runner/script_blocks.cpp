#include "runner/script_blocks.h"

#include "runner/key_script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace runner {

bool ReadScriptBlocks(const std::function<long long(char*, std::size_t)>& read, long long known,
                      const std::string& where, std::string& text, std::string& error) {
    const std::string too_long = "--keys: " + where + ": script too long (more than " +
                                 std::to_string(MaxScriptBytes >> 20) + " MiB)";
    if (known >= 0) {
        if (static_cast<std::uintmax_t>(known) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        text.reserve(static_cast<std::size_t>(known));
    }
    std::array<char, 1 << 16> block{};
    for (;;) {
        const long long got = read(block.data(), block.size());
        if (got == 0) return true;
        if (got < 0) {
            error = "--keys: cannot read " + where + ": " + std::strerror(errno);
            return false;
        }
        if (text.size() + static_cast<std::size_t>(got) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        // Grown by doubling as usual, but never past the longest script: a script read from a
        // pipe takes no more room than the same script read from a file.
        const std::size_t needed = text.size() + static_cast<std::size_t>(got);
        if (needed > text.capacity())
            text.reserve(std::min(std::max(needed, 2 * text.capacity()), MaxScriptBytes));
        text.append(block.data(), static_cast<std::size_t>(got));
    }
}

} // namespace runner
