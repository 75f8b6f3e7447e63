#pragma once
// An output file, written so that nothing is replaced that the user did not hand over:
// - A new file, or an ordinary file that the user may write and that has no other name, is
//   written beside its target under no name at all (or, where the file system cannot do that,
//   under a hidden one) and takes the target's place only once everything is in it, with the
//   old file's mode and, where the system allows, its owner and group; it appears whole or not
//   at all.
// - Any other target is written in place, through a descriptor: one that is no ordinary file
//   (a terminal, a pipe, /dev/null), one reached through a symbolic link, one with other names
//   (hard links, which must all see the new content), one whose owner a new file could not
//   keep, and a descriptor named as a file (/dev/stdout, /dev/fd/N), whose own offset is used,
//   so that under ">>" the output is appended.
// - A symbolic link is followed only when it belongs to the user or to root and stands in a
//   folder that belongs to the user or to root and that no one else may change (no one else may
//   write in it, or it is sticky); otherwise the target is refused.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace runner {

class OutputFile {
  public:
    OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Makes ready to write `target`; false with a message on a fault.
    bool open(const std::filesystem::path& target, std::string& error);
    // Where to write, until commit or discard.
    std::FILE* stream() const;
    // The target as messages show it.
    const std::string& shown() const;
    // Puts what was written in the target's place; false with a message on a fault.
    bool commit(std::string& error);
    // Leaves the target as it was, unless it is written in place.
    void discard();

  private:
    struct System;
    std::unique_ptr<System> system_;
};

// Whether `target` may be written as above, without writing it: false with the reason when it
// is reached through a link that is not followed.
bool OutputTargetAllowed(const std::filesystem::path& target, std::string& why);

// From now on the signals that end a process remove the hidden temporary files being written
// before they end it as usual, and a file-size limit makes a write fail instead of ending the
// run. For the runner's main, once.
void RemovePendingFilesOnSignals();

// Tests of the hidden temporary files, which stand in where unnamed ones cannot be had, turn
// the unnamed ones off.
void AllowUnnamedTemporaryFiles(bool allow);

} // namespace runner
