#pragma once
// Which file a name or an open descriptor leads to, however it is reached (a link, a hard link,
// /dev/stdin), for telling an output from an input.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace runner {

struct FileIdentity {
    std::uint64_t device = 0, file = 0;
    bool ordinary = false; // an ordinary file, rather than a device, a pipe or a folder
    bool operator==(const FileIdentity&) const = default;
};

// Links followed; nothing when nothing is there.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);

} // namespace runner
