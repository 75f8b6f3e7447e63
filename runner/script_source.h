#pragma once
// Where a key script's text comes from: a file, or the standard input.

#include <string>

namespace runner {

// The standard input's descriptor, where a script given as "-" is read from.
inline constexpr int StandardInput = 0;

// Reads the whole script from the file at `path`, or from the open descriptor `standard_input`
// when the path is "-", stopping as soon as it holds more than a script may: an endless source
// (a device, a pipe) is refused as soon as a long file is. False with a message on a fault.
bool ReadScriptText(const std::string& path, int standard_input, std::string& text,
                    std::string& error);

} // namespace runner
