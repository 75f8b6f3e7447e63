#pragma once
// The runner's key script: UTF-8 text, one key a character, named keys in braces.
// TODO(runner): the parser.

#include "screen/headless.h"

#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct ScriptError {
    int line = 0, column = 0;
    std::string message;
};

// Parses a whole script; on a fault returns false and fills `error`.
bool ParseKeyScript(std::string_view utf8, std::vector<screen::ScriptKey>& keys, ScriptError& error);

} // namespace runner
