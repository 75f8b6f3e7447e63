#pragma once
// An output file that appears whole or not at all: it is written under a temporary name next to
// its target and renamed over the target only once everything is in it. A target that is no
// ordinary file (a terminal, a pipe, /dev/null) is written in place, since it cannot be renamed
// over and holds no half file; a symbolic link is followed, and stays.

#include <filesystem>
#include <string>

namespace runner {

class PendingFile {
  public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { discard(); }

    // Makes ready to write `target`; returns false with a message on a fault.
    bool create(const std::filesystem::path& target, std::string& error);
    // Where to write meanwhile.
    const std::string& temporary() const { return temporary_; }
    // Puts the written file in its target's place.
    bool commit(std::string& error);
    // Removes the temporary file, if there is one.
    void discard();

  private:
    void forget();

    std::filesystem::path target_;
    std::string given_; // the target as the user wrote it, for messages
    std::string temporary_;
    bool in_place_ = false;
    int entry_ = -1; // in the table a signal's handler reads
};

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary files being written
// before they end the process as usual, and a file-size limit makes a write fail instead of
// ending it. For the runner's main, once.
void RemovePendingFilesOnSignals();

} // namespace runner
