#include "runner/messages.h"
#include "runner/output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace runner {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> unnamed_allowed{true};

// The hidden temporary files in being, for a signal's handler to remove. A handler may neither
// allocate nor lock, so the names stand in a fixed table; a run writes two at a time at most.
struct PendingName {
    std::atomic<bool> used{false};
    int folder = -1;
    std::array<char, NAME_MAX + 1> name{};
};
static_assert(std::atomic<bool>::is_always_lock_free);
std::array<PendingName, 8> pending_names;

// Every signal whose default ends the process and that a run may meet from outside: a user's
// keys, kill, a timer, a processor limit, abort.
constexpr std::array<int, 12> FatalSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM,
                                              SIGPIPE, SIGALRM,   SIGUSR1, SIGUSR2,
                                              SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT};

// While a hidden file is made and entered in the table, or renamed and left out of it, no
// signal comes between the two.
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

int EnterPendingName(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    for (std::size_t i = 0; i < pending_names.size(); ++i) {
        PendingName& entry = pending_names[i];
        if (entry.used.load()) continue;
        entry.folder = folder;
        std::memcpy(entry.name.data(), name.c_str(), name.size() + 1);
        entry.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

void LeavePendingName(int& entry) {
    if (entry >= 0) pending_names[static_cast<std::size_t>(entry)].used.store(false);
    entry = -1;
}

extern "C" void RemovePendingAndEnd(int signal) {
    for (PendingName& entry : pending_names)
        if (entry.used.load()) ::unlinkat(entry.folder, entry.name.data(), 0);
    // The handler was reset to the default on entry and the signal is not held: raised again,
    // it ends the process as it would have without the handler.
    ::raise(signal);
}

std::string Failure(const std::string& shown, int fault) {
    return "cannot write " + shown + ": " + std::strerror(fault);
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Said when the folder takes no file: the target itself may well be there and writable, as
// /proc/version is for root.
std::string NoNewFile(const std::string& shown, const fs::path& target, int fault) {
    return "cannot write " + shown + ": no new file can be made in its folder " +
           Quoted(FolderOf(target).string()) + " (" + std::strerror(fault) + ")";
}

// The descriptor a name stands for, when it names one: /dev/stdout, /dev/fd/1, /proc/self/fd/1.
std::optional<int> DescriptorNamed(const fs::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text == "/dev/stdin") return 0;
    if (text == "/dev/stdout") return 1;
    if (text == "/dev/stderr") return 2;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), own}) {
        if (!text.starts_with(prefix) || text.size() == prefix.size()) continue;
        int fd = -1;
        const char* end = text.data() + text.size();
        const auto read = std::from_chars(text.data() + prefix.size(), end, fd);
        if (read.ec == std::errc{} && read.ptr == end) return fd;
    }
    return std::nullopt;
}

// A link is followed only where no one but the user and root could have made or changed it.
bool LinkTrusted(const fs::path& link, const struct stat& itself) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
    const uid_t user = ::geteuid();
    const auto ours = [user](uid_t owner) { return owner == user || owner == 0; };
    const bool others_write = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return ours(itself.st_uid) && ours(folder.st_uid) &&
           (!others_write || (folder.st_mode & S_ISVTX) != 0);
}

// Where a target leads once its links are followed: a descriptor, a path (reached through a
// link or not), or a refusal.
struct Destination {
    std::optional<int> descriptor;
    fs::path path;
    bool through_link = false;
    std::string refusal; // empty when the target may be written
    int fault = 0;       // the system's reason, when there is one
};

Destination Follow(const fs::path& target) {
    Destination destination;
    std::error_code failed;
    fs::path path = fs::absolute(target, failed);
    if (failed) path = target;
    for (int links = 0; links < 40; ++links) {
        destination.descriptor = DescriptorNamed(path);
        if (destination.descriptor) return destination;
        struct stat itself {};
        if (::lstat(path.c_str(), &itself) != 0 || !S_ISLNK(itself.st_mode)) {
            destination.path = path;
            return destination;
        }
        if (!LinkTrusted(path, itself)) {
            destination.refusal = "a link another user could have made or changed, " +
                                  Quoted(path.string()) + ", is not followed";
            return destination;
        }
        std::array<char, PATH_MAX> leads_to{};
        const ssize_t length = ::readlink(path.c_str(), leads_to.data(), leads_to.size());
        if (length < 0 || static_cast<std::size_t>(length) >= leads_to.size()) {
            destination.fault = length < 0 ? errno : ENAMETOOLONG;
            return destination;
        }
        const fs::path next(std::string(leads_to.data(), static_cast<std::size_t>(length)));
        path = next.is_absolute() ? next : FolderOf(path) / next;
        destination.through_link = true;
    }
    destination.fault = ELOOP;
    return destination;
}

std::string RandomSuffix() {
    static std::mt19937_64 random{std::random_device{}()};
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += letters[random() % letters.size()];
    return suffix;
}

} // namespace

struct OutputFile::System {
    enum class Way { InPlace, Unnamed, Hidden };

    std::FILE* stream = nullptr;
    std::string shown;
    Way way = Way::InPlace;
    int folder = -1;
    std::string name;   // the target's name in its folder
    std::string hidden; // the hidden temporary file's name there, while it has one
    int entry = -1;     // the hidden name's place in the signals' table
    bool replaces = false;

    ~System() { close(); }

    void close() {
        if (!hidden.empty()) {
            const SignalsHeld held;
            ::unlinkat(folder, hidden.c_str(), 0);
            hidden.clear();
            LeavePendingName(entry);
        }
        if (stream != nullptr) std::fclose(stream);
        stream = nullptr;
        if (folder >= 0) ::close(folder);
        folder = -1;
    }

    bool take(int fd, std::string& error) {
        stream = ::fdopen(fd, "wb");
        if (stream != nullptr) return true;
        error = Failure(shown, errno);
        ::close(fd);
        return false;
    }

    // A hidden name that is free in the folder, entered in the signals' table with the file.
    // `make` makes the file under the name, false with errno at EEXIST to try another.
    template <typename Make> bool make_hidden(Make make) {
        for (int tries = 0; tries < 100; ++tries) {
            const std::string candidate = "." + name + "." + RandomSuffix();
            const SignalsHeld held;
            if (!make(candidate)) {
                if (errno == EEXIST) continue;
                return false;
            }
            hidden = candidate;
            entry = EnterPendingName(folder, hidden);
            return true;
        }
        errno = EEXIST;
        return false;
    }

    // An unnamed file in the folder, when the file system makes one that can be given a name
    // later; -1 with errno otherwise.
    int unnamed(mode_t mode) const {
        if (!unnamed_allowed.load()) {
            errno = EOPNOTSUPP;
            return -1;
        }
        const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0) return -1;
        if (::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0) {
            ::close(fd);
            errno = EOPNOTSUPP; // it could never be named
            return -1;
        }
        return fd;
    }

    // The file the written one is to become, made beside the target: -1 with errno when the
    // folder takes none.
    int temporary(mode_t mode) {
        int fd = unnamed(mode);
        if (fd >= 0) {
            way = Way::Unnamed;
            return fd;
        }
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOSPC ||
            errno == EDQUOT)
            return -1;
        const bool made = make_hidden([&](const std::string& candidate) {
            fd = ::openat(folder, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            return fd >= 0;
        });
        if (!made) return -1;
        way = Way::Hidden;
        return fd;
    }

    bool in_place(int fd, bool truncate, std::string& error) {
        way = Way::InPlace;
        struct stat info {};
        if (truncate && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::ftruncate(fd, 0) != 0) {
            error = Failure(shown, errno);
            ::close(fd);
            return false;
        }
        // Opened without waiting, the descriptor waits from now on as any other write does.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return take(fd, error);
    }

    bool open(const fs::path& target, std::string& error) {
        shown = Quoted(target.string());
        const Destination destination = Follow(target);
        if (!destination.refusal.empty()) {
            error = "cannot write " + shown + ": " + destination.refusal;
            return false;
        }
        if (destination.fault != 0) {
            error = Failure(shown, destination.fault);
            return false;
        }
        if (destination.descriptor) {
            const int fd = ::fcntl(*destination.descriptor, F_DUPFD_CLOEXEC, 3);
            if (fd < 0) {
                error = Failure(shown, errno);
                return false;
            }
            way = Way::InPlace;
            return take(fd, error); // where the descriptor stands, as the user opened it
        }
        const fs::path& path = destination.path;
        folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            error = Failure(shown, errno);
            return false;
        }
        name = path.filename().string();
        struct stat old {};
        if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                error = Failure(shown, errno);
                return false;
            }
            if (destination.through_link) {
                // A link that leads nowhere yet: the file is made where it points.
                const int fd = ::openat(folder, name.c_str(),
                                        O_CREAT | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
                if (fd < 0) {
                    error = Failure(shown, errno);
                    return false;
                }
                return in_place(fd, false, error);
            }
            const int fd = temporary(0666); // the mask of the user's new files applies
            if (fd < 0) {
                error = NoNewFile(shown, path, errno);
                return false;
            }
            return take(fd, error);
        }
        // A pipe is opened as a pipe is: waiting for its reader.
        const int wait = S_ISFIFO(old.st_mode) ? 0 : O_NONBLOCK;
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | wait);
        if (fd < 0) {
            error = Failure(shown, errno);
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || destination.through_link ||
            opened.st_nlink > 1)
            return in_place(fd, S_ISREG(opened.st_mode), error);
        // An ordinary file of one name that the user may write: replaced, keeping what it was.
        const int replacement = temporary(0600);
        if (replacement < 0) {
            if (errno != EACCES && errno != EPERM) {
                error = NoNewFile(shown, path, errno);
                ::close(fd);
                return false;
            }
            return in_place(fd, true, error); // the folder takes no new file; the file it holds
        }
        struct stat made {};
        const bool owned = ::fchown(replacement, opened.st_uid, opened.st_gid) == 0 ||
                           (::fstat(replacement, &made) == 0 && made.st_uid == opened.st_uid &&
                            made.st_gid == opened.st_gid);
        if (!owned) {
            discard_temporary(replacement);
            return in_place(fd, true, error); // it stays its owner's, written in place
        }
        ::fchmod(replacement, opened.st_mode & 07777);
        ::close(fd);
        replaces = true;
        return take(replacement, error);
    }

    void discard_temporary(int fd) {
        ::close(fd);
        if (!hidden.empty()) {
            const SignalsHeld held;
            ::unlinkat(folder, hidden.c_str(), 0);
            hidden.clear();
            LeavePendingName(entry);
        }
    }

    bool commit(std::string& error) {
        if (stream == nullptr) return false;
        const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
        const int fault = errno;
        if (!flushed) {
            error = Failure(shown, fault != 0 ? fault : EIO);
            close();
            return false;
        }
        if (way == Way::Unnamed && !name_unnamed(error)) {
            close();
            return false;
        }
        if (!hidden.empty()) {
            const SignalsHeld held;
            if (::renameat(folder, hidden.c_str(), folder, name.c_str()) != 0) {
                error = Failure(shown, errno);
                close();
                return false;
            }
            hidden.clear();
            LeavePendingName(entry);
        }
        const bool closed = std::fclose(stream) == 0;
        stream = nullptr;
        if (!closed && way == Way::InPlace) {
            error = Failure(shown, errno);
            close();
            return false;
        }
        close();
        return true;
    }

    // Gives the unnamed file the target's name: at once when the target is new, or through a
    // hidden name renamed over the old one (a link cannot take the place of a file).
    bool name_unnamed(std::string& error) {
        const std::string self = "/proc/self/fd/" + std::to_string(::fileno(stream));
        if (!replaces) {
            if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            if (errno != EEXIST) {
                error = Failure(shown, errno);
                return false;
            }
        }
        const bool linked = make_hidden([&](const std::string& candidate) {
            return ::linkat(AT_FDCWD, self.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
                   0;
        });
        if (!linked) {
            error = Failure(shown, errno);
            return false;
        }
        return true;
    }
};

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;

bool OutputFile::open(const fs::path& target, std::string& error) {
    system_ = std::make_unique<System>();
    if (system_->open(target, error)) return true;
    system_.reset();
    return false;
}

std::FILE* OutputFile::stream() const {
    return system_ ? system_->stream : nullptr;
}

const std::string& OutputFile::shown() const {
    static const std::string none;
    return system_ ? system_->shown : none;
}

bool OutputFile::commit(std::string& error) {
    if (!system_) return false;
    const bool committed = system_->commit(error);
    system_.reset();
    return committed;
}

void OutputFile::discard() {
    system_.reset();
}

bool OutputTargetAllowed(const fs::path& target, std::string& why) {
    why = Follow(target).refusal;
    return why.empty();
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

void AllowUnnamedTemporaryFiles(bool allow) {
    unnamed_allowed.store(allow);
}

} // namespace runner
