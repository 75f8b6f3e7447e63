#include "runner/key_script.h"
#include "runner/messages.h"
#include "runner/script_source.h"
#include "runner/windows_system.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace runner {

namespace {

// Read as bytes, whatever the source: in the C library's text mode a CR LF would lose its CR and
// a Ctrl+Z would end the script.
bool ReadScriptFrom(int fd, const std::string& where, std::string& text, std::string& error) {
    const std::string too_long = "--keys: " + where + ": script too long (more than " +
                                 std::to_string(MaxScriptBytes >> 20) + " MiB)";
    _setmode(fd, _O_BINARY);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER size{};
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
        GetFileSizeEx(handle, &size)) {
        if (static_cast<std::uintmax_t>(size.QuadPart) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        text.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::array<char, 1 << 16> block{};
    for (;;) {
        const int got = _read(fd, block.data(), static_cast<unsigned>(block.size()));
        if (got == 0) return true;
        if (got < 0) {
            // A pipe whose writer has gone ends like a file.
            if (errno == EPIPE) return true;
            error = "--keys: cannot read " + where + ": " + std::strerror(errno);
            return false;
        }
        if (text.size() + static_cast<std::size_t>(got) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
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
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "--keys: cannot read " + quoted + ": it is a folder";
        return false;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "--keys: cannot read " + quoted + ": " + SystemMessage(GetLastError());
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        error = "--keys: cannot read " + quoted + ": " + std::strerror(errno);
        return false;
    }
    const bool read = ReadScriptFrom(fd, quoted, text, error);
    _close(fd);
    return read;
}

} // namespace runner
