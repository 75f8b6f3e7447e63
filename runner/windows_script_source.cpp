/*
 * Reads a key script as raw bytes through a C descriptor. A named file is opened by its UTF-16
 * path and wrapped in a descriptor, so that it and the standard input go through the same reader,
 * which hands blocks to ReadScriptBlocks and leaves the length limit to it.
 */
#include "runner/messages.h"
#include "runner/script_blocks.h"
#include "runner/script_source.h"
#include "runner/windows_system.h"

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
    _setmode(fd, _O_BINARY);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER size{};
    // Only a disk file has its size asked for, so one that is too long is refused before any read;
    // -1 leaves the limit to the count kept block by block.
    const long long known = handle != INVALID_HANDLE_VALUE &&
                                    GetFileType(handle) == FILE_TYPE_DISK &&
                                    GetFileSizeEx(handle, &size)
                                ? static_cast<long long>(size.QuadPart)
                                : -1;
    const auto read = [fd](char* block, std::size_t room) -> long long {
        const int got = _read(fd, block, static_cast<unsigned>(room));
        // A pipe whose writer has gone ends like a file.
        return got < 0 && errno == EPIPE ? 0 : got;
    };
    return ReadScriptBlocks(read, known, where, text, error);
}

} // namespace

bool ReadScriptText(const std::string& path, int standard_input, std::string& text,
                    std::string& error) {
    if (path == "-") return ReadScriptFrom(standard_input, "standard input", text, error);
    const std::string quoted = Quoted(path);
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // CreateFileW would refuse a folder with a mere access error, so it is named here. A missing
    // path passes this test and gets its message from the failed open below.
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
    // Until the descriptor exists the handle must be closed by itself; afterwards _close releases
    // both.
    if (fd < 0) {
        CloseHandle(file);
        error = "--keys: cannot read " + quoted + ": " + std::strerror(errno);
        return false;
    }
    const bool read = ReadScriptFrom(fd, quoted, text, error);
    // Closed whether or not the read succeeded; the standard input, opened elsewhere, is left
    // open.
    _close(fd);
    return read;
}

} // namespace runner
