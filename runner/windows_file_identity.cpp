/*
 * Turns a path or an open descriptor into a value naming the file behind it. Both routes obtain a
 * handle and share one helper; no handle gives nullopt, while a handle to something other than a
 * disk file gives an empty identity.
 */
#include "runner/file_identity.h"

#include <io.h>
#include <windows.h>

namespace runner {

namespace {

// A file is told by its volume and its index there; a device or a pipe has neither.
std::optional<FileIdentity> From(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return FileIdentity{};
    // The index comes in halves, widened before the shift: high 1 and low 5 make 0x100000005.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // Access 0 asks for attributes only; without FILE_FLAG_BACKUP_SEMANTICS a folder could not be
    // opened.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto identity = From(handle);
    CloseHandle(handle);
    return identity;
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    if (descriptor < 0) return std::nullopt;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    // The descriptor still owns this handle, so it is not closed here.
    return From(handle);
}

} // namespace runner
