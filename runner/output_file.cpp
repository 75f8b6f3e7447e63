#include "runner/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace runner {

namespace {
// The permissions an ordinary new file would get, rather than the private ones of mkstemp.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool PendingFile::create(const std::filesystem::path& target, std::string& error) {
    discard();
    target_ = target;
    std::error_code failed;
    if (std::filesystem::exists(target, failed)) {
        target_ = std::filesystem::canonical(target, failed);
        if (failed) target_ = target;
        if (!std::filesystem::is_regular_file(target_, failed)) {
            in_place_ = true;
            temporary_ = target_.string();
            return true;
        }
    }
    // Appended piece by piece: a literal + a temporary string, an insert at the front, draws
    // GCC 12's false -Wrestrict (GCC bug 105651).
    std::string hidden = ".";
    hidden += target_.filename().string();
    hidden += ".XXXXXX";
    const std::filesystem::path pattern = target_.parent_path() / hidden;
    const std::string text = pattern.string();
    std::vector<char> name(text.begin(), text.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, NewFileMode());
    ::close(fd);
    temporary_ = name.data();
    return true;
}

bool PendingFile::commit(std::string& error) {
    if (temporary_.empty()) return false;
    if (!in_place_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + target_.string() + ": " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_.clear();
    in_place_ = false;
    return true;
}

void PendingFile::discard() {
    if (!temporary_.empty() && !in_place_) std::remove(temporary_.c_str());
    temporary_.clear();
    in_place_ = false;
}

} // namespace runner
