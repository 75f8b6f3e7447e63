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
    const std::filesystem::path pattern =
        target.parent_path() / ("." + target.filename().string() + ".XXXXXX");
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
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + target_.string() + ": " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void PendingFile::discard() {
    if (temporary_.empty()) return;
    std::remove(temporary_.c_str());
    temporary_.clear();
}

} // namespace runner
