/*
 * Identifies a file by its device and inode numbers and notes whether it is a regular file; a
 * failed lookup gives no identity.
 */
#include "runner/file_identity.h"

#include <sys/stat.h>

namespace runner {

namespace {

FileIdentity From(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            S_ISREG(info.st_mode)};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link shares its target's identity.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return From(info);
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0) return std::nullopt;
    return From(info);
}

} // namespace runner
