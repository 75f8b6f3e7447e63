#pragma once
// The checks on the outputs' paths made before a run: each can be written, and none stands in
// another's place.

#include <optional>
#include <span>
#include <string>

namespace runner {

// An output file can be made when its folder exists and the name is not a folder itself.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error);

// The pictures' folder may be made by the run, but only inside a folder that exists.
bool CheckShotsFolder(const std::string& path, std::string& error);

struct Output {
    const char* option;
    const std::optional<std::string>& path;
};

// Each output has a path of its own, and the pictures' folder holds nothing but pictures:
// otherwise one output would silently take another's place.
bool CheckOutputsApart(std::span<const Output> outputs, const std::optional<std::string>& shots,
                       std::string& error);

} // namespace runner
