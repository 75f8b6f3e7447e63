#pragma once
// An output file that appears whole or not at all: it is written under a temporary name next to
// its target and renamed over the target only once everything is in it.

#include <filesystem>
#include <string>

namespace runner {

class PendingFile {
  public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { discard(); }

    // Creates the temporary file beside `target`; returns false with a message on a fault.
    bool create(const std::filesystem::path& target, std::string& error);
    // Where to write meanwhile.
    const std::string& temporary() const { return temporary_; }
    // Puts the written file in its target's place.
    bool commit(std::string& error);
    // Removes the temporary file, if there is one.
    void discard();

  private:
    std::filesystem::path target_;
    std::string temporary_;
};

} // namespace runner
