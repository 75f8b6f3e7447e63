#pragma once
// The checks on the outputs' paths made before a run: each can be written, and none stands in
// another's place.

#include "runner/file_identity.h"

#include <optional>
#include <span>
#include <string>

namespace runner {

// An output file can be made when its folder exists, the name is not a folder itself, and any
// link it is reached through may be followed.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error);

// The pictures' folder may be made by the run, but only inside a folder that exists.
bool CheckShotsFolder(const std::string& path, std::string& error);

struct Output {
    const char* option;
    const std::optional<std::string>& path;
};

// The key script's source: its option and name as messages show them, its path when it has one
// (not the standard input), and which file it is.
struct Input {
    std::string shown;
    std::optional<std::string> path;
    std::optional<FileIdentity> identity;
};

// Each output has a path of its own, the pictures' folder holds nothing but pictures, and no
// output is the script's file: otherwise one file would silently take another's place. A script
// read from a device or a pipe (a terminal, /dev/stdin on one) may be written too.
bool CheckOutputsApart(std::span<const Output> outputs, const std::optional<std::string>& shots,
                       const std::optional<Input>& input, std::string& error);

} // namespace runner
