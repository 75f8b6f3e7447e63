/*
 * Reads the key script's text from a named file or, for "-", from a descriptor the caller
 * supplies. Both ways lead to ReadScriptFrom, which wraps read() in a callback for
 * ReadScriptBlocks.
 */
#include "runner/messages.h"
#include "runner/script_blocks.h"
#include "runner/script_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runner {

namespace {

bool ReadScriptFrom(int fd, const std::string& where, std::string& text, std::string& error) {
    struct stat info {};
    // Pipes and terminals have no meaningful st_size, so -1 stands for an unknown length.
    const long long known = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                                ? static_cast<long long>(info.st_size)
                                : -1;
    const auto read = [fd](char* block, std::size_t size) -> long long {
        for (;;) {
            const ssize_t got = ::read(fd, block, size);
            // A read that a signal interrupted is tried again; end of input (0) and other errors
            // go back to ReadScriptBlocks.
            if (got >= 0 || errno != EINTR) return got;
        }
    };
    return ReadScriptBlocks(read, known, where, text, error);
}

} // namespace

bool ReadScriptText(const std::string& path, int standard_input, std::string& text,
                    std::string& error) {
    // This descriptor stays open, as it belongs to the caller.
    if (path == "-") return ReadScriptFrom(standard_input, "standard input", text, error);
    const std::string quoted = Quoted(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "--keys: cannot read " + quoted + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening a folder for reading succeeds, so it has to be caught here.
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
