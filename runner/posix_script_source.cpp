#include "runner/key_script.h"
#include "runner/messages.h"
#include "runner/script_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runner {

namespace {

bool ReadScriptFrom(int fd, const std::string& where, std::string& text, std::string& error) {
    const std::string too_long = "--keys: " + where + ": script too long (more than " +
                                 std::to_string(MaxScriptBytes >> 20) + " MiB)";
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "--keys: cannot read " + where + ": " + std::strerror(errno);
            return false;
        }
        if (text.size() + static_cast<std::size_t>(got) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        // Grown by doubling as usual, but never past the longest script: a script read from
        // a pipe takes no more room than the same script read from a file.
        const std::size_t needed = text.size() + static_cast<std::size_t>(got);
        if (needed > text.capacity())
            text.reserve(std::min(std::max(needed, 2 * text.capacity()), MaxScriptBytes));
        text.append(block.data(), static_cast<std::size_t>(got));
    }
}

} // namespace

bool ReadScriptText(const std::string& path, int standard_input, std::string& text,
                    std::string& error) {
    if (path == "-") return ReadScriptFrom(standard_input, "standard input", text, error);
    const std::string quoted = Quoted(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "--keys: cannot read " + quoted + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = "--keys: cannot read " + quoted + ": it is a folder";
        return false;
    }
    const bool read = ReadScriptFrom(fd, quoted, text, error);
    ::close(fd);
    return read;
}

} // namespace runner
