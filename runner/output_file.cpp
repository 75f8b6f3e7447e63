#include "runner/output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace runner {

namespace {

// The temporary files being written, for a signal's handler to remove. A handler may neither
// allocate nor lock, so the names stand in a fixed table; a run writes two at a time at most.
struct PendingName {
    std::atomic<bool> used{false};
    std::array<char, PATH_MAX> path{};
};
static_assert(std::atomic<bool>::is_always_lock_free);
std::array<PendingName, 8> pending_names;

constexpr std::array<int, 4> FatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// While a temporary file is made and entered in the table, no signal comes between the two.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : FatalSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_{};
};

int EnterPendingName(const char* path) {
    if (std::strlen(path) >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < pending_names.size(); ++i) {
        PendingName& entry = pending_names[i];
        if (entry.used.load()) continue;
        std::memcpy(entry.path.data(), path, std::strlen(path) + 1); // its length checked above
        entry.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

extern "C" void RemovePendingAndEnd(int signal) {
    for (PendingName& entry : pending_names)
        if (entry.used.load()) ::unlink(entry.path.data());
    // The handler was reset to the default on entry and the signal is not held: raised again,
    // it ends the process as it would have without the handler.
    ::raise(signal);
}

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
    given_ = target.string();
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
    const SignalsHeld held;
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) entry_ = EnterPendingName(name.data());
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
        error = "cannot write " + given_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    forget();
    return true;
}

void PendingFile::discard() {
    if (!temporary_.empty() && !in_place_) std::remove(temporary_.c_str());
    forget();
}

// Only once the temporary name is gone (removed or renamed) does it leave the table: a signal
// before that still removes it.
void PendingFile::forget() {
    if (entry_ >= 0) pending_names[static_cast<std::size_t>(entry_)].used.store(false);
    entry_ = -1;
    temporary_.clear();
    in_place_ = false;
}

void RemovePendingFilesOnSignals() {
    for (int signal : FatalSignals) {
        struct sigaction action {};
        // A signal ignored by whoever started the run (nohup, say) stays ignored.
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = RemovePendingAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
    // Past a file-size limit a write fails like any other, rather than ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace runner
